-- What Ardour's preset menu offers for Solenne after the plug-in was
-- installed over a release that left preset files in the user's VST3 preset
-- folder. Ardour's menu holds the plug-in's program list ("[FP] ..." entries)
-- and the .vstpreset files of the VST3 preset folders side by side; each
-- factory preset must be in it once (no file copy beside its program entry),
-- and the preset the user saved in that folder must stay.
local H = dofile(os.getenv("SOLENNE_ARDOUR_DIR") .. "/solenne_host.lua")
local factory = H.lines(H.work .. "/factory.list")  -- "[FP] ..." labels, one a line
local own = os.getenv("SOLENNE_ARDOUR_OWN_PRESET")   -- the label of the user's preset

H.new_session("menu")
local track = H.new_track("reverb")
local _, plugin = H.add_solenne(track)

-- The preset files Ardour finds for the plug-in (Lua offers no list of the
-- instance's whole menu; its programs are looked up by label below).
local files = {}
for preset in plugin:get_info():get_presets(false):iter() do
    H.log("preset file: " .. preset.label .. "  (" .. preset.uri .. ")")
    files[#files + 1] = preset.label
end
H.check(#files == 1 and files[1] == own,
        #files .. " preset files offered (" .. table.concat(files, ", ") .. "), not only the user's '" .. own .. "'")

local programs = 0
for _, label in ipairs(factory) do
    local preset = plugin:preset_by_label(label)
    if H.check(preset and preset.valid, "the menu lacks '" .. label .. "'") then
        H.check(preset.uri:find("^VST3%-P:") ~= nil, "'" .. label .. "' is no program-list entry: " .. preset.uri)
        programs = programs + 1
    end
    -- The files a release installed carried the name without "[FP] ".
    local bare = label:gsub("^%[FP%] ", "")
    local copy = plugin:preset_by_label(bare)
    H.check(not (copy and copy.valid), "the menu holds a copy '" .. bare .. "' beside '" .. label .. "'")
end
H.log("the menu: " .. programs .. " factory presets from the program list and " .. #files .. " preset file(s)")
H.finish()
