-- The session of automatisation.lua reopened and rolled, no editor, while the stage's leader
-- (ChefArdour) sends fast Mix ramps to its three instances, then a last value to each: Ardour
-- lives through them, and the instance on the Manual lane ends at its last value in Ardour's
-- own control. What Ardour holds for the Latch and Touch lanes is shown, not judged.
-- arg[1]: the session folder, arg[2]: the leader's folder (it waits for "roule" there, then
-- writes "fini": per track, "PISTE FINALE ENVOYES RAPPORTE").
dofile (os.getenv ("ESSAIS_ARDOUR") .. "/commun.lua")
verifier (load_session (arg[1], "automatisation") ~= nil, "session reopened")
local controles = {}
for _, v in ipairs (voies_mix) do
	local nom, etat = v[1], v[2]
	local piste = Session:route_by_name (nom)
	local sirvane = (not piste:isnil ()) and processeur (piste, "Sirvane") or nil
	verifier (sirvane ~= nil, nom .. ": Sirvane back")
	if sirvane then
		controles[nom] = controle (sirvane, "Mix")
		verifier (controles[nom]:automation_state () == etat, nom .. ": Mix lane back in state " .. etat)
	end
end

Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
verifier (attendre (function () return Session:transport_rolling () end, 10), "transport rolling")
local signal = io.open (arg[2] .. "/roule", "w")
signal:write ("roule\n")
signal:close ()

-- Bounded by the leader's own waits: the instances' greetings, its ramps, their reports.
local fini = nil
attendre (function () fini = io.open (arg[2] .. "/fini", "r") return fini ~= nil end, 100)
verifier (fini ~= nil, "the leader sent its ramps")
local recus = {}
if fini then
	for ligne in fini:lines () do
		local nom, finale, envoyes, rapporte = ligne:match ("^(%S+) (%d+) (%d+) (%S+)$")
		if nom then
			recus[nom] = { finale = tonumber (finale), envoyes = tonumber (envoyes), rapporte = tonumber (rapporte),
			               texte = rapporte }
		end
	end
	fini:close ()
end
verifier (Session:transport_rolling (), "still rolling")

for _, v in ipairs (voies_mix) do
	local nom, etat = v[1], v[2]
	local r, ac = recus[nom], controles[nom]
	verifier (r ~= nil and r.envoyes > 0, nom .. ": ramps sent")
	if r and ac then
		if etat == ARDOUR.AutoState.Off then
			-- Normalised on the parameter's whole steps: 1e-4 is float's rounding, far below a
			-- step. The instance has its last value; the host takes it within a few process calls.
			local function arrive () return math.abs (ac:get_value () - r.finale / 100) < 1e-4 end
			verifier (r.rapporte == r.finale, string.format ("%s: the instance reports Mix %s", nom, r.texte))
			verifier (attendre (arrive, 5),
			          string.format ("%s: Ardour's Mix %.6f, last regler %d", nom, ac:get_value (), r.finale))
		else
			sleep (0.5)   -- a few dozen process calls after the last regler
			local lu = ac:get_value ()
			local points, bas, haut = 0, math.huge, -math.huge
			for e in ac:alist ():events ():iter () do
				points = points + 1
				bas, haut = math.min (bas, e.value), math.max (haut, e.value)
			end
			print (string.format ("  %s: Ardour's Mix %.4f, the instance's %s, last regler %d; lane of %d point(s)%s",
			                      nom, lu, r.texte, r.finale, points,
			                      points > 0 and string.format (" in %.4f..%.4f", bas, haut) or ""))
		end
	end
end
Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
close_session ()
bilan ()
