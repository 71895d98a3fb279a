-- The .vstpreset files of `solenne presets --export`, put where Ardour looks
-- for a user's presets, load through Ardour's preset API one after another and
-- give their values.
local H = dofile(os.getenv("SOLENNE_ARDOUR_DIR") .. "/solenne_host.lua")
local files = H.lines(H.work .. "/presets.list")

H.new_session("files")
local track = H.new_track("reverb")
local proc, plugin = H.add_solenne(track)
for _, file in ipairs(files) do
    local label = H.basename(file)
    local preset = plugin:preset_by_label(label)
    if H.check(preset and preset.valid, "Ardour offers no preset file '" .. label .. "'") then
        H.log("loading " .. preset.uri)
        H.check(plugin:load_preset(preset), "Ardour could not load '" .. label .. "'")
        H.settle()
        local _, chunks = H.read_vstpreset(file)
        if H.check_values(label, proc, plugin, H.state_values(chunks.Comp)) then H.log("  values agree") end
    end
end
H.finish()
