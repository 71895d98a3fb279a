-- Ardour finds Solenne through the cache its scanner wrote, creates it on a
-- track, and sees the parameters of the plug-in's table.
local H = dofile(os.getenv("SOLENNE_ARDOUR_DIR") .. "/solenne_host.lua")

H.new_session("scan")
local home, found = os.getenv("HOME"), nil
for info in ARDOUR.LuaAPI.list_plugins():iter() do
    if info.type == ARDOUR.PluginType.VST3 and info.name == "Solenne" then found = info end
end
if H.check(found, "Ardour lists no VST3 plug-in named Solenne") then
    H.check(found.path:sub(1, #home + 7) == home .. "/.vst3/",
            "Solenne was found outside the private ~/.vst3: " .. found.path)
    H.log("found", found.name, found.unique_id, found.creator, found.path)
end

local track = H.new_track("reverb")
local proc, plugin = H.add_solenne(track)
-- The rows, then the pre-delay in use, which Ardour shows as an output.
H.check(plugin:parameter_count() == #H.params + 1,
        "Ardour shows " .. plugin:parameter_count() .. " parameters, the plug-in has " .. #H.params + 1)
local reported = #H.params
H.check(plugin:parameter_label(reported) == "PreDelay in use",
        "parameter " .. reported .. " is '" .. plugin:parameter_label(reported) .. "'")
H.check(plugin:parameter_is_output(reported), "Ardour takes the pre-delay in use for an input")
H.check(not plugin:parameter_is_output(0), "Ardour takes PreDelay for an output")
for i, row in ipairs(H.params) do
    local label = plugin:parameter_label(i - 1)
    H.check(label == row.title, "parameter " .. (i - 1) .. " is '" .. label .. "', expected '" .. row.title .. "'")
    local lower, upper = H.range(plugin, i - 1)
    local span = row.kind == "stepped" and (row.max - row.min) or 1
    H.check(lower == 0 and upper == span,
            string.format("%s ranges %g..%g in Ardour, expected 0..%g", row.title, lower, upper, span))
end
H.finish()
