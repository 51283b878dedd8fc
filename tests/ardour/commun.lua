-- Shared by the stage's scripts: verdicts, the plug-in on a track, the values set, WAV files.
echecs = 0
-- Each verdict out at once: a host that dies takes none of those before it with it.
function verifier (condition, texte)
	print ((condition and "ok: " or "ÉCHEC: ") .. texte)
	io.stdout:flush ()
	if not condition then echecs = echecs + 1 end
end

function bilan ()
	print (echecs == 0 and "fin: tout passe" or ("fin: " .. echecs .. " échec(s)"))
end

-- The first processor of the route whose name is the given one.
function processeur (route, nom)
	local i = 0
	while true do
		local p = route:nth_plugin (i)
		if p:isnil () then return nil end
		if p:display_name () == nom then return p end
		i = i + 1
	end
end

function parametre (p, nom)
	local plugin = p:to_insert ():plugin (0)
	for i = 0, plugin:parameter_count () - 1 do
		if plugin:parameter_is_control (i) and plugin:parameter_label (i) == nom then return i end
	end
	return nil
end

-- Runs the condition every tenth of a second until it holds (true) or the seconds have passed.
function attendre (condition, secondes)
	for _ = 0, secondes * 10 do
		if condition () then return true end
		sleep (0.1)
	end
	return false
end

-- The host's automation control of the named parameter.
function controle (p, nom)
	return p:to_automatable ():automation_control (
		Evoral.Parameter (ARDOUR.AutomationType.PluginAutomation, 0, parametre (p, nom)), false)
end

-- The tracks whose Mix lane is in each automation state, for the leader's ramps.
voies_mix = { { "Latch", ARDOUR.AutoState.Latch }, { "Touch", ARDOUR.AutoState.Touch },
              { "Manuel", ARDOUR.AutoState.Off } }

-- Normalised values set through the host, on exact steps for the stepped parameters.
-- Each track gets its own values; the mono track's instance is bypassed.
valeurs = {
	Stereo = { Mode = 1 / 3, Sync = 1, Rate = 0.25, ["Sync Rate"] = 0.4, Depth = 0.8, Feedback = 0.3,
	           Voices = 2 / 3, Detune = 0.6, ["Chorus Delay"] = 0.7, ["Doubler Delay"] = 0.15,
	           Width = 0.35, ["High Cut"] = 0.45, ["Low Cut"] = 0.2, Mix = 0.65, Output = 0.55, Bypass = 0 },
	Mono = { Mode = 1, Sync = 0, Rate = 0.75, ["Sync Rate"] = 0.1, Depth = 0.2, Feedback = 0.9,
	         Voices = 1, Detune = 0.1, ["Chorus Delay"] = 0.05, ["Doubler Delay"] = 0.95,
	         Width = 0.6, ["High Cut"] = 0.3, ["Low Cut"] = 0.7, Mix = 0.25, Output = 0.4, Bypass = 1 },
}

function nouvelle_piste (canaux, nom)
	local piste = Session:new_audio_track (canaux, 2, nil, 1, nom, ARDOUR.PresentationInfo.max_order,
	                                       ARDOUR.TrackMode.Normal, true):front ()
	local source = ARDOUR.LuaAPI.new_luaproc (Session, "Source Sirvane")
	verifier (not source:isnil (), nom .. ": test source created")
	piste:add_processor_by_index (source, 0, nil, true)
	local sirvane = ARDOUR.LuaAPI.new_plugin (Session, "Sirvane", ARDOUR.PluginType.VST3, "")
	verifier (not sirvane:isnil (), nom .. ": Sirvane instantiated")
	verifier (piste:add_processor_by_index (sirvane, 1, nil, true) == 0, nom .. ": Sirvane inserted")
	return piste, sirvane
end

-- The master bus with four channels in and out, one for each track's left channel.
function maitre_a_quatre_voies ()
	local maitre = Session:master_out ()
	for _ = 3, 4 do
		maitre:input ():add_port ("", nil, ARDOUR.DataType ("audio"))
		maitre:output ():add_port ("", nil, ARDOUR.DataType ("audio"))
	end
	return maitre
end

-- Flanger: its Mix is linear, and with Sync on its sweep follows the transport.
function regler_flanger (sirvane)
	local function regler (p, v) ARDOUR.LuaAPI.set_processor_param (sirvane, parametre (sirvane, p), v) end
	regler ("Mode", 1 / 3)
	regler ("Sync", 1)
	regler ("Feedback", 0.7)
	regler ("Mix", 1)
end

-- Each named track's left channel alone on its master channel, in order, the master passing
-- its channels through unpanned. After the host's own connections, made in the background.
function router_vers_maitre (maitre, noms)
	sleep (1)
	maitre:panner_shell ():set_bypassed (true)
	for k, nom in ipairs (noms) do
		local sortie = Session:route_by_name (nom):output ()
		sortie:disconnect_all (nil)
		sortie:connect (sortie:audio (0), maitre:input ():audio (k - 1):name (), nil)
	end
end

-- Exports the first `duree` seconds with the preset to dossier/rendus/rendu.wav and reads it
-- back (see lire_wav).
function exporter (dossier, preset, duree, frequence)
	local e = Session:simple_export ()
	e:set_preset (preset)
	e:set_folder (dossier .. "/rendus")
	e:set_name ("rendu")
	e:set_range (0, duree * frequence)
	verifier (e:run_export (), "exported")
	return lire_wav (dossier .. "/rendus/rendu.wav")
end

-- 32-bit float WAV: a table of interleaved samples and the channel count.
function lire_wav (chemin)
	local f = io.open (chemin, "rb")
	if not f then return nil end
	local d = f:read ("a")
	f:close ()
	local position, canaux = 13, nil
	while position + 8 <= #d do
		local id, taille = string.unpack ("<c4I4", d, position)
		if id == "fmt " then
			local format, c, _, _, _, bits = string.unpack ("<I2I2I4I4I2I2", d, position + 8)
			if format ~= 3 or bits ~= 32 then return nil end
			canaux = c
		elseif id == "data" then
			local echantillons, n = {}, taille // 4
			for i = 1, n do echantillons[i] = string.unpack ("<f", d, position + 8 + 4 * (i - 1)) end
			return echantillons, canaux
		end
		position = position + 8 + taille + (taille % 2)
	end
	return nil
end
