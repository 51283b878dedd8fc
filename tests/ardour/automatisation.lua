-- Three stereo tracks, an instance on each, the Mix lane of one in Latch, of one in Touch and
-- of one in Manual (voies_mix), saved and closed for reglages.lua. arg[1]: the session folder.
dofile (os.getenv ("ESSAIS_ARDOUR") .. "/commun.lua")
create_session (arg[1], "automatisation", 48000)
for _, v in ipairs (voies_mix) do
	local nom, etat = v[1], v[2]
	local _, sirvane = nouvelle_piste (2, nom)
	local ac = controle (sirvane, "Mix")
	ac:set_automation_state (etat)
	verifier (ac:automation_state () == etat, nom .. ": Mix lane in state " .. etat)
end
sleep (0.5)
verifier (Session:save_state ("", false, false, false, false, false) == 0, "session saved")
close_session ()
bilan ()
