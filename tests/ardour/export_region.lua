-- A short region on a track with Solenne, exported by Ardour.
-- SOLENNE_ARDOUR_PASS "build": the session, with settings away from the
-- defaults (recorded for `solenne render`), saved; "wet": reopened and
-- exported through Solenne; "dry": reopened and exported with Solenne
-- deactivated. The driver checks that Solenne changed the sound and left a
-- tail, and that `solenne render` of the dry export gives the wet one.
local H = dofile(os.getenv("SOLENNE_ARDOUR_DIR") .. "/solenne_host.lua")
local pass = os.getenv("SOLENNE_ARDOUR_PASS")

if pass == "build" then
    H.new_session("render")
    local track = H.new_track("reverb")
    H.test_region(track, H.region.frames, H.region.position)
    local proc, plugin = H.add_solenne(track)
    -- Every kind of row away from its default, as values a float holds
    -- exactly (Ardour keeps its values as floats).
    local settings = {{0, 0.0625}, {1, 0.5}, {2, 0.75}, {3, 0.25}, {4, 0.25}, {5, 0.75}, {6, 2 / 9},
                      {7, 0.3}, {9, 0.625}}
    local args = {}
    for _, s in ipairs(settings) do
        local plain = H.set(proc, plugin, s[1], s[2])
        args[#args + 1] = "--set"
        args[#args + 1] = H.render_setting(s[1], plain)
    end
    H.settle()
    H.write_lines(H.work .. "/render.args", args)
    H.write_lines(H.work .. "/block.frames", {tostring(Session:get_block_size())})
    H.write_lines(H.work .. "/input.frames", {tostring(H.region.frames)})
    H.save()
else
    local proc = H.open_session("render")
    if pass == "dry" then proc:deactivate() end
    H.settle()
    H.export(pass)
end
H.finish()
