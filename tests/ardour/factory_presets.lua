-- Every factory preset chosen through Ardour's preset menu leaves Ardour's
-- values equal to the preset's own (as `solenne presets --export` wrote them).
-- SOLENNE_ARDOUR_MODE: "fresh" loads each preset on a new instance; "sequence"
-- loads them one after another on one instance, forwards and back again.
local H = dofile(os.getenv("SOLENNE_ARDOUR_DIR") .. "/solenne_host.lua")
local mode = os.getenv("SOLENNE_ARDOUR_MODE")
local files = H.lines(H.work .. "/presets.list")
assert(#files > 0, "no exported presets")

H.new_session("presets")
local track = H.new_track("reverb")

local function choose(proc, plugin, file)
    local label = "[FP] " .. H.basename(file)
    local preset = plugin:preset_by_label(label)
    if not H.check(preset and preset.valid, "Ardour offers no preset '" .. label .. "'") then return end
    H.log("loading " .. label)
    H.check(plugin:load_preset(preset), "Ardour could not load '" .. label .. "'")
    H.settle()
    local _, chunks = H.read_vstpreset(file)
    if H.check_values(label, proc, plugin, H.state_values(chunks.Comp)) then H.log("  values agree") end
end

if mode == "fresh" then
    for _, file in ipairs(files) do
        local proc, plugin = H.add_solenne(track)
        choose(proc, plugin, file)
        track:remove_processor(proc, nil, true)
    end
elseif mode == "sequence" then
    local proc, plugin = H.add_solenne(track)
    for k = 1, #files do choose(proc, plugin, files[k]) end
    for k = #files - 1, 1, -1 do choose(proc, plugin, files[k]) end
else
    error("SOLENNE_ARDOUR_MODE is fresh or sequence")
end
H.finish()
