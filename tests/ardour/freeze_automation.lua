-- Freeze under Ardour's own automation. SOLENNE_ARDOUR_PASS "build": a
-- session with the test region, Solenne with a long reverb time on its track
-- and the Freeze parameter's automation list in Play state (Off, On a little
-- after the region ends while the tail still sounds, Off again some seconds
-- later), saved. "export": the session reopened in a new Ardour process, the
-- automation checked to have come back, and the region with its long tail
-- exported through Solenne. The driver then measures the export's level:
-- decaying before the freeze, held while frozen, decaying after it. The
-- VST3 plug-in, or the LV2 one with SOLENNE_ARDOUR_FORMAT=lv2.
local H = dofile(os.getenv("SOLENNE_ARDOUR_DIR") .. "/solenne_host.lua")
local pass = os.getenv("SOLENNE_ARDOUR_PASS")

local FREEZE = 14
local REVERB_TIME = 3
local rate = 48000 -- H.new_session's
local region = H.region
local region_end = region.position + region.frames
-- Session times in samples: On half a second after the region ends, held
-- for two seconds, then two seconds to decay.
local on = region_end + rate // 2
local off = on + 2 * rate
local stop = off + 2 * rate

-- Ardour's automation control and list of the Freeze parameter.
local function freeze_automation(proc)
    local list, _, descriptor = ARDOUR.LuaAPI.plugin_automation(proc, FREEZE)
    assert(not list:isnil(), "Ardour gives no automation list for Freeze")
    local id = proc:to_insert():plugin(0):nth_parameter(FREEZE, false)
    local control = proc:to_automatable():automation_control(
                        Evoral.Parameter(ARDOUR.AutomationType.PluginAutomation, 0, id), false)
    assert(not control:isnil(), "Ardour gives no automation control for Freeze")
    return control, list, descriptor
end

-- The automation's points, as Ardour holds them.
local function events(list)
    local points = {}
    for e in list:events():iter() do points[#points + 1] = {e.when:samples(), e.value} end
    return points
end

local function describe(points)
    local parts = {}
    for _, p in ipairs(points) do parts[#parts + 1] = string.format("%d:%g", p[1], p[2]) end
    return table.concat(parts, " ")
end

-- Off at the start, On at `on`, Off at `off`. Ardour steps a switch's
-- automation from one point to the next (and keeps no points in between).
local function wanted(lower, upper)
    return {{0, lower}, {on, upper}, {off, lower}}
end

if pass == "build" then
    H.new_session("freeze")
    local track = H.new_track("reverb")
    H.test_region(track, region.frames, region.position)
    local proc, plugin = H.add_solenne(track)
    local reverb_time = H.set(proc, plugin, 3, H.normalized(H.params[4], REVERB_TIME))
    H.log(string.format("ReverbTime %.4g s", reverb_time))

    local control, list, descriptor = freeze_automation(proc)
    H.log(string.format("Freeze in Ardour: %g to %g", descriptor.lower, descriptor.upper))
    H.check(descriptor.toggled, "Ardour does not take Freeze for a switch")
    list:clear_list()
    for _, p in ipairs(wanted(descriptor.lower, descriptor.upper)) do
        list:add(Temporal.timepos_t(p[1]), p[2], false, false)
    end
    control:set_automation_state(ARDOUR.AutoState.Play)
    H.log("Freeze automation: " .. describe(events(list)))
    H.settle()
    -- For the driver's measurement: the region's end, On and Off in the
    -- export (which starts with the region), windows of a quarter second and
    -- the reverb time.
    H.write_lines(H.work .. "/freeze.args", {
        tostring(region.frames), tostring(on - region.position), tostring(off - region.position),
        tostring(rate // 4), string.format("%.17g", reverb_time)})
    H.save()
elseif pass == "export" then
    local proc = H.open_session("freeze")
    local control, list, descriptor = freeze_automation(proc)
    H.check(control:automation_state() == ARDOUR.AutoState.Play,
            "Freeze's automation is not in Play state after reopening")
    local got, want = events(list), wanted(descriptor.lower, descriptor.upper)
    H.log("Freeze automation after reopening: " .. describe(got))
    local same = #got == #want
    for i = 1, math.min(#got, #want) do
        same = same and got[i][1] == want[i][1] and got[i][2] == want[i][2]
    end
    H.check(same, "Freeze's automation after reopening is " .. describe(got) .. ", expected " .. describe(want))
    H.settle()
    H.export("freeze", stop)
else
    error("SOLENNE_ARDOUR_PASS is build or export")
end
H.finish()
