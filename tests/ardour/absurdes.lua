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
local maitre = Session:master_out ()
for _ = 3, 4 do
	maitre:input ():add_port ("", nil, ARDOUR.DataType ("audio"))
	maitre:output ():add_port ("", nil, ARDOUR.DataType ("audio"))
end
for k = 1, 4 do
	if greffon then
		local _, sirvane = nouvelle_piste (2, "Piste" .. k)
		local function regler (p, v) ARDOUR.LuaAPI.set_processor_param (sirvane, parametre (sirvane, p), v) end
		regler ("Mode", 1 / 3)
		regler ("Sync", 1)
		regler ("Feedback", 0.7)
		regler ("Mix", 1)
	else
		local piste = Session:new_audio_track (2, 2, nil, 1, "Piste" .. k, ARDOUR.PresentationInfo.max_order,
		                                       ARDOUR.TrackMode.Normal, true):front ()
		piste:add_processor_by_index (ARDOUR.LuaAPI.new_luaproc (Session, "Source Sirvane"), 0, nil, true)
	end
end
sleep (1)
maitre:panner_shell ():set_bypassed (true)
for k = 1, 4 do
	local sortie = Session:route_by_name ("Piste" .. k):output ()
	sortie:disconnect_all (nil)
	sortie:connect (sortie:audio (0), maitre:input ():audio (k - 1):name (), nil)
end
sleep (1)
local e = Session:simple_export ()
e:set_preset (arg[2])
e:set_folder (dossier .. "/rendus")
e:set_name ("rendu")
e:set_range (0, duree * frequence)
verifier (e:run_export (), "exported")
local x, canaux = lire_wav (dossier .. "/rendus/rendu.wav")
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
