-- One export of four stereo tracks, each with the test source and, unless arg[3] is "aucun",
-- a Sirvane as in export.lua (Flanger, Sync, Feedback 70 %, Mix 100 %), their left channels
-- on four master channels; then every channel of the render is scanned for samples that are
-- not finite or of magnitude 4 or more. Prints "absurd: CHANNEL SAMPLES FIRST-FRAME STRIDE"
-- per such channel, then "fin". For counting Ardour 7.3's absurd export samples with and
-- without the plug-in (tests/ardour/compter-absurdes). arg[1]: the session folder,
-- arg[2]: the export preset's id.
dofile (os.getenv ("ESSAIS_ARDOUR") .. "/commun.lua")
local frequence, duree = 48000, 3
local dossier, greffon = arg[1], arg[3] ~= "aucun"
create_session (dossier, "absurdes", frequence)
local maitre = maitre_a_quatre_voies ()
local noms = {}
for k = 1, 4 do
	noms[k] = "Piste" .. k
	if greffon then
		local _, sirvane = nouvelle_piste (2, noms[k])
		regler_flanger (sirvane)
	else
		local piste = Session:new_audio_track (2, 2, nil, 1, noms[k], ARDOUR.PresentationInfo.max_order,
		                                       ARDOUR.TrackMode.Normal, true):front ()
		piste:add_processor_by_index (ARDOUR.LuaAPI.new_luaproc (Session, "Source Sirvane"), 0, nil, true)
	end
end
router_vers_maitre (maitre, noms)
sleep (1)
local x, canaux = exporter (dossier, arg[2], duree, frequence)
verifier (x ~= nil and canaux == 4, "4 channels of 32-bit float")
x = x or {}
for k = 1, 4 do
	local nombre, premiere, ecart, precedente = 0, -1, -1, -1
	for i = 1, #x // 4 do
		local v = x[4 * (i - 1) + k]
		if v ~= v or math.abs (v) >= 4 then
			nombre = nombre + 1
			if premiere < 0 then premiere = i - 1 end
			if precedente >= 0 and ecart < 0 and i - 1 - precedente > 1 then ecart = i - 1 - precedente end
			precedente = i - 1
		end
	end
	if nombre > 0 then print (string.format ("absurd: %d %d %d %d", k, nombre, premiere, ecart)) end
end
bilan ()
io.stdout:flush ()
os.execute ("kill -KILL $PPID")
