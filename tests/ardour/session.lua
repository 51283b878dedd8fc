-- A stereo and a mono track, an instance on each, every parameter set through the host and
-- read back, saved and closed. arg[1]: the session folder.
dofile (os.getenv ("ESSAIS_ARDOUR") .. "/commun.lua")
create_session (arg[1], "sirvane", 48000)
for _, nom in ipairs ({ "Stereo", "Mono" }) do
	local _, sirvane = nouvelle_piste (nom == "Stereo" and 2 or 1, nom)
	for parametre_nom, valeur in pairs (valeurs[nom]) do
		local i = parametre (sirvane, parametre_nom)
		verifier (i ~= nil, nom .. ": parameter " .. parametre_nom)
		if i then
			ARDOUR.LuaAPI.set_processor_param (sirvane, i, valeur)
			local lu = ARDOUR.LuaAPI.get_processor_param (sirvane, i)
			verifier (math.abs (lu - valeur) < 1e-6, nom .. ": " .. parametre_nom .. " reads back " .. lu)
		end
	end
end
sleep (0.5)
verifier (Session:save_state ("", false, false, false, false, false) == 0, "session saved")
close_session ()
bilan ()
