-- What Ardour's preset menu offers for Solenne after the plug-in was
-- installed over a release that left preset files in the user's VST3 preset
-- folder: each factory preset once (the program list's "[FP] ..." entries, no
-- file copies beside them) and the preset the user saved there.
local H = dofile(os.getenv("SOLENNE_ARDOUR_DIR") .. "/solenne_host.lua")
local factory = H.lines(H.work .. "/factory.list")  -- "[FP] ..." labels, one a line
local own = os.getenv("SOLENNE_ARDOUR_OWN_PRESET")   -- the label of the user's preset

H.new_session("menu")
local track = H.new_track("reverb")
local _, plugin = H.add_solenne(track)

local seen, total = {}, 0
for preset in plugin:get_presets():iter() do
    total = total + 1
    H.log("offered: " .. preset.label .. "  (" .. preset.uri .. ")")
    seen[preset.label] = (seen[preset.label] or 0) + 1
end
for _, label in ipairs(factory) do
    H.check(seen[label] == 1, "'" .. label .. "' is offered " .. (seen[label] or 0) .. " times, not once")
    -- The file a release installed carried the name without "[FP] ".
    local bare = label:gsub("^%[FP%] ", "")
    H.check(seen[bare] == nil, "a preset file '" .. bare .. "' is offered beside '" .. label .. "'")
end
H.check(seen[own] == 1, "the user's own preset '" .. own .. "' is not offered")
H.check(total == #factory + 1,
        total .. " presets offered, not the " .. #factory .. " factory presets and the user's one")
H.log(total .. " presets offered")
H.finish()
