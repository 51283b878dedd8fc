-- The plug-in as the host's scanner indexed it. arg[1]: the session folder (any empty path).
dofile (os.getenv ("ESSAIS_ARDOUR") .. "/commun.lua")
create_session (arg[1], "scan", 48000)
local trouve = nil
for info in ARDOUR.LuaAPI.list_plugins ():iter () do
	if info.type == ARDOUR.PluginType.VST3 and info.name == "Sirvane" then trouve = info end
end
verifier (trouve ~= nil, "the scanner lists Sirvane")
if trouve then
	verifier (trouve.creator == "Vantrel", "vendor: " .. trouve.creator)
	verifier (trouve.category == "Fx|Modulation", "category: " .. trouve.category)
	verifier (trouve.n_inputs:n_audio () == 2 and trouve.n_outputs:n_audio () == 2,
	          "audio " .. trouve.n_inputs:n_audio () .. " in, " .. trouve.n_outputs:n_audio () .. " out")
	verifier (trouve.n_inputs:n_midi () == 0 and trouve.n_outputs:n_midi () == 0, "no MIDI port")
end
close_session ()
bilan ()
