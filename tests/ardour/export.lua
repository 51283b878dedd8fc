-- One export of four stereo tracks, each with its own Sirvane on the same test source, their
-- left channels on four master channels: finite audio, the plug-in's bypass equal to the host's
-- deactivation, a Mix automation ramp followed. arg[1]: the session folder, arg[2]: the export
-- preset's id.
dofile (os.getenv ("ESSAIS_ARDOUR") .. "/commun.lua")
local frequence, duree = 48000, 3
local dossier = arg[1]
create_session (dossier, "rendu", frequence)

-- One export, one session: the four variants hear the same input in the same blocks.
local maitre = maitre_a_quatre_voies ()
local noms = { "Contourne", "Desactive", "Rampe", "Plein" }
local instances = {}
for _, nom in ipairs (noms) do
	local _, sirvane = nouvelle_piste (2, nom)
	instances[nom] = sirvane
	regler_flanger (sirvane)
end
router_vers_maitre (maitre, noms)
ARDOUR.LuaAPI.set_processor_param (instances.Contourne, parametre (instances.Contourne, "Bypass"), 1)
instances.Desactive:deactivate ()
-- Mix from 0 at the start to 1 at the end, played back by the host.
local ac = instances.Rampe:to_automatable ():automation_control (
	Evoral.Parameter (ARDOUR.AutomationType.PluginAutomation, 0, parametre (instances.Rampe, "Mix")), false)
local liste = ac:alist ()
liste:clear_list ()
liste:add (Temporal.timepos_t (0), 0, false, false)
liste:add (Temporal.timepos_t (duree * frequence), 1, false, false)
ac:set_automation_state (ARDOUR.AutoState.Play)
sleep (1)   -- the plug-ins' glides settle while the host runs stopped

local x, canaux = exporter (dossier, arg[2], duree, frequence)
verifier (x ~= nil and canaux == 4 and #x == 4 * duree * frequence, "4 channels, 3 s of 32-bit float")
x = x or {}
local n = #x // 4
local function voie (k, i) return x[4 * (i - 1) + k] or 0 end

for k, nom in ipairs (noms) do
	local fini, crete = true, 0
	for i = 1, n do
		local v = voie (k, i)
		if v ~= v or v == math.huge or v == -math.huge then fini = false end
		crete = math.max (crete, math.abs (v))
	end
	verifier (fini and crete > 0.05 and crete < 4, string.format ("%s: finite, peak %.3f", nom, crete))
end

local identiques = n > 0
for i = 1, n do if voie (1, i) ~= voie (2, i) then identiques = false break end end
verifier (identiques, "bypassed output bit-identical to the deactivated insert's")

-- With a linear mix, ramp - dry = m (full - dry): m per quarter second, after the first half
-- second where the sweep's phase is still settling.
local precedent, suivie = -1, n == duree * frequence
for debut = frequence // 2, duree * frequence - frequence // 4, frequence // 4 do
	local produit, norme = 0, 0
	for i = debut + 1, debut + frequence // 4 do
		local ecart = voie (4, i) - voie (1, i)
		produit = produit + (voie (3, i) - voie (1, i)) * ecart
		norme = norme + ecart * ecart
	end
	local m = norme > 0 and produit / norme or -1
	local attendu = (debut + frequence / 8) / (duree * frequence)
	if math.abs (m - attendu) > 0.05 or m < precedent then suivie = false end
	print (string.format ("  mix at %.2f s: %.3f (ramp %.3f)", (debut + frequence / 8) / frequence, m, attendu))
	precedent = m
end
verifier (suivie, "the Mix ramp is followed")
bilan ()
-- Ardour 7.3 corrupts its heap in export, with or without any plug-in, and the exporter's
-- teardown then aborts: one export per process, which ends without that teardown.
io.stdout:flush ()
os.execute ("kill -KILL $PPID")
