-- Solenne's LV2 plug-in in Ardour, which finds it in the private ~/.lv2.
-- SOLENNE_ARDOUR_PASS "save": every factory preset chosen through Ardour's
-- preset menu leaves Ardour's values (plain, as Ardour shows LV2 ports)
-- equal to the preset's; then "[FP] Chamber" with PreDelay changed to 375 ms
-- (and Low Cut 141 Hz, Width 150 %, PreDelay Sync 1/8) is saved in a session.
-- "check": the session reopened in a new Ardour process holds the same values
-- and reports the eighth note's 250 ms at the session's 120 BPM on the
-- pre-delay output, which Ardour takes for an output after the inputs (the
-- time input between them is no parameter).
local H = dofile(os.getenv("SOLENNE_ARDOUR_DIR") .. "/solenne_host.lua")
local uri = "https://www.tamsk.audio/lv2/solenne"
local pass = os.getenv("SOLENNE_ARDOUR_PASS")
-- Ardour keeps LV2 control values as floats.
local function near(a, b) return math.abs(a - b) <= 1e-6 * math.max(1, math.abs(b)) end

local function check_plain(what, proc, plain)
    local ok = true
    for i, row in ipairs(H.params) do
        local got = ARDOUR.LuaAPI.get_processor_param(proc, i - 1, true)
        if not near(got, plain[i]) then
            ok = H.check(false, string.format("%s: %s is %.9g in Ardour, expected %.9g", what, row.title, got,
                                              plain[i]))
        end
    end
    return ok
end

-- Chamber as the session saves it.
local function changed(plain)
    plain[1], plain[11], plain[13], plain[17] = 375, 141, 150, 7
    return plain
end

local function preset_values(name)
    local _, chunks = H.read_vstpreset(H.work .. "/presets/" .. name .. ".vstpreset")
    return H.state_values(chunks.Comp)
end

if pass == "save" then
    H.new_session("lv2")
    local track = H.new_track("reverb")
    local proc = ARDOUR.LuaAPI.new_plugin(Session, uri, ARDOUR.PluginType.LV2, "")
    assert(not proc:isnil(), "Ardour cannot create the LV2 plug-in " .. uri)
    assert(track:add_processor_by_index(proc, 0, nil, true) == 0, "Ardour cannot insert the LV2 plug-in")
    local plugin = proc:to_insert():plugin(0)
    H.check(plugin:name() == "Solenne", "the LV2 plug-in is called " .. plugin:name())
    for _, file in ipairs(H.lines(H.work .. "/presets.list")) do
        local name = H.basename(file)
        local preset = plugin:preset_by_label("[FP] " .. name)
        if H.check(preset and preset.valid, "Ardour offers no LV2 preset '[FP] " .. name .. "'") then
            H.check(plugin:load_preset(preset), "Ardour could not load '[FP] " .. name .. "'")
            H.settle()
            if check_plain("[FP] " .. name, proc, preset_values(name)) then H.log(name .. ": values agree") end
        end
    end
    local chamber = plugin:preset_by_label("[FP] Chamber")
    assert(chamber and plugin:load_preset(chamber), "Ardour could not load '[FP] Chamber'")
    assert(ARDOUR.LuaAPI.set_processor_param(proc, 0, 375), "Ardour refuses PreDelay 375")
    assert(ARDOUR.LuaAPI.set_processor_param(proc, 10, 141), "Ardour refuses Low Cut 141")
    assert(ARDOUR.LuaAPI.set_processor_param(proc, 12, 150), "Ardour refuses Width 150")
    assert(ARDOUR.LuaAPI.set_processor_param(proc, 16, 7), "Ardour refuses PreDelay Sync 1/8")
    H.settle()
    check_plain("before saving", proc, changed(preset_values("Chamber")))
    H.save()
elseif pass == "check" then
    H.open_session("lv2")
    local proc = Session:route_by_name("reverb"):nth_plugin(0)
    local plugin = proc:to_insert():plugin(0)
    check_plain("reopened", proc, changed(preset_values("Chamber")))
    local port = plugin:nth_parameter(#H.params, false)
    H.check(port == 23, "Ardour's parameter " .. #H.params .. " is port " .. port)
    H.check(plugin:parameter_is_output(port), "Ardour takes port " .. port .. " for an input")
    H.check(plugin:parameter_label(port) == "PreDelay in use",
            "port " .. port .. " is '" .. plugin:parameter_label(port) .. "' in Ardour")
    H.settle()
    H.check(H.log_tempo() == 120, "the session's tempo is not 120 BPM")
    local reported = ARDOUR.LuaAPI.get_processor_param(proc, #H.params, true)
    H.log(string.format("PreDelay in use: %.4f ms", reported))
    H.check(math.abs(reported - 250) <= 0.03, string.format("the pre-delay in use is %.4f ms, not 250 ms", reported))
else
    error("SOLENNE_ARDOUR_PASS is save or check")
end
H.finish()
