-- Repeated exports of one session, for counting the host's hangs and aborts. arg[1]: the
-- session folder, arg[2]: the export preset's id, arg[3]: the VST 3 plug-in's name, or
-- "aucun" for none, arg[4]: how many exports, arg[5]: "mono" to add a mono track.
create_session (arg[1], "boucle", 48000)
local pistes = { { 2, "Stereo" } }
if arg[5] == "mono" then pistes[2] = { 1, "Mono" } end
for _, p in ipairs (pistes) do
	local piste = Session:new_audio_track (p[1], 2, nil, 1, p[2], ARDOUR.PresentationInfo.max_order,
	                                       ARDOUR.TrackMode.Normal, true):front ()
	piste:add_processor_by_index (ARDOUR.LuaAPI.new_luaproc (Session, "Source Sirvane"), 0, nil, true)
	if arg[3] ~= "aucun" then
		local plugin = ARDOUR.LuaAPI.new_plugin (Session, arg[3], ARDOUR.PluginType.VST3, "")
		assert (not plugin:isnil (), arg[3] .. " not found")
		piste:add_processor_by_index (plugin, 1, nil, true)
	end
end
local exportateurs = {}   -- kept: their teardown is what aborts in Ardour 7.3
for i = 1, tonumber (arg[4]) do
	local e = Session:simple_export ()
	exportateurs[i] = e
	e:set_preset (arg[2])
	e:set_folder (arg[1] .. "/rendus")
	e:set_name ("rendu" .. i)
	e:set_range (0, 48000)
	print ("export " .. i .. ": " .. (e:run_export () and "ok" or "refused"))
	io.stdout:flush ()
end
print ("fin")
io.stdout:flush ()
os.execute ("kill -KILL $PPID")
