-- The saved session reopened: every value and the bypass back. arg[1]: the session folder.
dofile (os.getenv ("ESSAIS_ARDOUR") .. "/commun.lua")
verifier (load_session (arg[1], "sirvane") ~= nil, "session reopened")
for _, nom in ipairs ({ "Stereo", "Mono" }) do
	local piste = Session:route_by_name (nom)
	verifier (not piste:isnil (), nom .. ": track back")
	local sirvane = (not piste:isnil ()) and processeur (piste, "Sirvane") or nil
	verifier (sirvane ~= nil, nom .. ": Sirvane back")
	if sirvane then
		verifier (sirvane:active (), nom .. ": instance active")
		for parametre_nom, valeur in pairs (valeurs[nom]) do
			-- The plug-in restores its own values, each on its parameter's step: within a
			-- hundredth of the range of what the host set, far from every default.
			local lu = ARDOUR.LuaAPI.get_processor_param (sirvane, parametre (sirvane, parametre_nom))
			verifier (math.abs (lu - valeur) < 0.01, nom .. ": " .. parametre_nom .. " back as " .. lu)
		end
	end
end
close_session ()
bilan ()
