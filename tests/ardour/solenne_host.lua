-- What the Ardour cases share: a session on the Dummy backend with one stereo
-- track, Solenne on it, the plug-in's values as Ardour holds them, and the
-- values a .vstpreset file carries. Loaded by each case with dofile(); the
-- driver (run_case.sh) passes folders and files in the environment.

local H = {}

H.dir = os.getenv("SOLENNE_ARDOUR_DIR")      -- this folder
H.work = os.getenv("SOLENNE_ARDOUR_WORK")    -- the case's own scratch folder
H.failures = 0

function H.log(...)
    local parts = {}
    for i = 1, select("#", ...) do parts[#parts + 1] = tostring((select(i, ...))) end
    io.stderr:write(table.concat(parts, " ") .. "\n")
end

function H.check(ok, message)
    if not ok then
        H.failures = H.failures + 1
        H.log("FAILED: " .. message)
    end
    return ok
end

-- Ends the case; the driver looks for the PASS line. After an export the
-- process ends at once instead of closing the session: Ardour 7.3 corrupts
-- its heap now and then when it tears down a session that has exported (with
-- no plug-in in it at all). Cases without an export close the session first,
-- so that the plug-in's own teardown runs before they pass.
function H.finish()
    if H.failures > 0 then
        H.log("SOLENNE-ARDOUR: " .. H.failures .. " check(s) failed")
        error("failed")
    end
    if H.exported then
        H.log("SOLENNE-ARDOUR: PASS")
        os.exit(0, false)
    end
    if Session then close_session() end
    H.log("SOLENNE-ARDOUR: PASS")
end

-- The parameter table as the plug-in defines it (source/params/SolenneParams.cpp):
-- title, plain range and mapping. Ardour 7 shows continuous VST3 parameters
-- normalized and list parameters by entry index, both through the controller.
H.params = {
    {title = "PreDelay", min = 0, max = 1000, kind = "linear"},
    {title = "Diffusion", min = 0, max = 100, kind = "linear"},
    {title = "Brightness", min = 20, max = 20000, kind = "log"},
    {title = "ReverbTime", min = 0.1, max = 20, kind = "log"},
    {title = "Early/Late", min = 0, max = 100, kind = "linear"},
    {title = "MasterMix", min = 0, max = 100, kind = "linear"},
    {title = "Room Size", min = 0, max = 9, kind = "stepped"},
    {title = "Early Reflection Spread", min = 0, max = 10, kind = "stepped"},
    {title = "Output Level L", min = -18, max = 18, kind = "linear"},
    {title = "Output Level R", min = -18, max = 18, kind = "linear"},
    {title = "Low Cut", min = 20, max = 1000, kind = "log"},
    {title = "High Cut", min = 1000, max = 20000, kind = "log"},
    {title = "Width", min = 0, max = 200, kind = "linear"},
    {title = "Modulation", min = 0, max = 100, kind = "linear"},
    {title = "Freeze", min = 0, max = 1, kind = "stepped"},
    {title = "Ducking", min = 0, max = 24, kind = "linear"},
    {title = "PreDelay Sync", min = 0, max = 12, kind = "stepped"},
}

function H.normalized(row, plain)
    if row.kind == "log" then return math.log(plain / row.min) / math.log(row.max / row.min) end
    if row.kind == "stepped" then return math.floor(plain - row.min + 0.5) / (row.max - row.min) end
    return (plain - row.min) / (row.max - row.min)
end

function H.plain(row, normalized)
    if row.kind == "log" then return row.min * (row.max / row.min) ^ normalized end
    if row.kind == "stepped" then return row.min + math.floor(normalized * (row.max - row.min) + 0.5) end
    return row.min + normalized * (row.max - row.min)
end

-- Sets parameter `index` (0-based) through Ardour, as a normalized value;
-- returns the plain value the plug-in should then have.
function H.set(proc, plugin, index, normalized)
    local row = H.params[index + 1]
    if H.format == "lv2" then
        -- LV2 ports take plain values, which Ardour keeps as floats: the
        -- plug-in then has the float Ardour holds.
        assert(ARDOUR.LuaAPI.set_processor_param(proc, index, H.plain(row, normalized)),
               "Ardour refuses a value for " .. row.title)
        return ARDOUR.LuaAPI.get_processor_param(proc, index, true)
    end
    local lower, upper = H.range(plugin, index)
    assert(ARDOUR.LuaAPI.set_processor_param(proc, index, lower + normalized * (upper - lower)),
           "Ardour refuses a value for " .. row.title)
    return H.plain(row, normalized)
end

-- The `solenne render` option for a plain value; list entries by index.
function H.render_setting(index, plain)
    local row = H.params[index + 1]
    if row.kind == "stepped" then return string.format("%s=%d", row.title, math.floor(plain + 0.5)) end
    return string.format("%s=%.17g", row.title, plain)
end

-- The read-only pre-delay the processor reports after the rows (VST3
-- parameter 17, the LV2 port after the time input), in ms: the synced time
-- while PreDelay Sync is on.
H.reported = {title = "PreDelay in use", min = 0, max = 1000, kind = "linear"}

-- The pre-delay in use as Ardour shows it, in ms.
function H.reported_ms(proc, plugin)
    local value = ARDOUR.LuaAPI.get_processor_param(proc, #H.params, true)
    if H.format == "lv2" then return value end
    local lower, upper = H.range(plugin, #H.params)
    return H.plain(H.reported, (value - lower) / (upper - lower))
end

-- Ardour's float shadow of a normalized double; entry indices are exact.
H.tolerance = 2e-6

function H.new_session(name)
    local path = H.work .. "/session-" .. name
    assert(create_session(path, name, 48000), "cannot create the session " .. path)
    return path
end

-- Reopens a session H.new_session made and saved; returns its Solenne.
function H.open_session(name)
    assert(load_session(H.work .. "/session-" .. name, name), "Ardour cannot reopen the session " .. name)
    local route = assert(Session:route_by_name("reverb"), "the track is gone")
    local proc = route:nth_plugin(0)
    assert(not proc:isnil(), "the track has no plug-in after reopening")
    local plugin = proc:to_insert():plugin(0)
    assert(plugin:name() == "Solenne", "the track's plug-in is " .. plugin:name())
    return proc, plugin
end

function H.save()
    assert(Session:save_state("", false, false, false, false, false), "Ardour could not save the session")
end

function H.new_track(name)
    local list = Session:new_audio_track(2, 2, nil, 1, name, ARDOUR.PresentationInfo.max_order,
                                         ARDOUR.TrackMode.Normal, true)
    assert(list:size() == 1, "cannot add a stereo track")
    return list:front()
end

-- Which of Solenne's formats a case runs: "vst3" (the default) or "lv2".
H.format = os.getenv("SOLENNE_ARDOUR_FORMAT") or "vst3"
H.lv2_uri = "https://www.tamsk.audio/lv2/solenne"

-- A new Solenne instance at the top of the track's processors.
function H.add_solenne(track)
    local proc
    if H.format == "lv2" then
        proc = ARDOUR.LuaAPI.new_plugin(Session, H.lv2_uri, ARDOUR.PluginType.LV2, "")
    else
        proc = ARDOUR.LuaAPI.new_plugin(Session, "Solenne", ARDOUR.PluginType.VST3, "")
    end
    assert(not proc:isnil(), "Ardour cannot create Solenne's " .. H.format .. " plug-in")
    assert(track:add_processor_by_index(proc, 0, nil, true) == 0, "Ardour cannot insert Solenne")
    return proc, proc:to_insert():plugin(0)
end

-- Lets the engine run a few process cycles, so that what the plug-in reports
-- from its processor reaches Ardour.
function H.settle()
    assert(ARDOUR.LuaAPI.wait_for_process_callback(4, 5000), "the engine does not run")
end

-- The session's tempo at its start, in quarter notes per minute, logged
-- with the note value Ardour counts its beats in: the tempo a synced
-- pre-delay follows.
function H.log_tempo()
    local tempo = Temporal.TempoMap.read():tempo_at(Temporal.timepos_t(0))
    local bpm = tempo:quarter_notes_per_minute()
    H.log(string.format("session tempo: %g quarter notes per minute (%g per minute of 1/%d notes)", bpm,
                        tempo:note_types_per_minute(), tempo:note_type()))
    return bpm
end

function H.range(plugin, index)
    local _, refs = plugin:get_parameter_descriptor(index, ARDOUR.ParameterDescriptor())
    return refs[2].lower, refs[2].upper
end

-- The values Ardour holds, in Ardour's units.
function H.values(proc)
    local v = {}
    for i = 1, #H.params do v[i] = ARDOUR.LuaAPI.get_processor_param(proc, i - 1, true) end
    return v
end

-- Plain values to what Ardour should show for them.
function H.expected(plugin, plain)
    local e = {}
    for i, row in ipairs(H.params) do
        local lower, upper = H.range(plugin, i - 1)
        e[i] = lower + H.normalized(row, plain[i]) * (upper - lower)
    end
    return e
end

-- Compares Ardour's values with plain values; returns true when all agree.
function H.check_values(what, proc, plugin, plain)
    local got, want, ok = H.values(proc), H.expected(plugin, plain), true
    for i, row in ipairs(H.params) do
        if math.abs(got[i] - want[i]) > H.tolerance then
            ok = H.check(false, string.format("%s: %s is %.9g in Ardour, expected %.9g (plain %g)", what,
                                              row.title, got[i], want[i], plain[i]))
        end
    end
    return ok
end

-- The chunks of a .vstpreset file: class id and a table of id -> bytes.
function H.read_vstpreset(path)
    local f = assert(io.open(path, "rb"), "cannot open " .. path)
    local data = f:read("a")
    f:close()
    assert(data:sub(1, 4) == "VST3", path .. ": not a .vstpreset file")
    local class = data:sub(9, 40)
    local listAt = string.unpack("<i8", data, 41) + 1
    assert(data:sub(listAt, listAt + 3) == "List", path .. ": no chunk list")
    local count = string.unpack("<i4", data, listAt + 4)
    local chunks = {}
    for k = 0, count - 1 do
        local entry = listAt + 8 + k * 20
        local id = data:sub(entry, entry + 3)
        local offset, size = string.unpack("<i8i8", data, entry + 4)
        chunks[id] = data:sub(offset + 1, offset + size)
    end
    return class, chunks
end

-- The plain values of a state chunk (processor or controller: one layout).
function H.state_values(chunk)
    local version, count = string.unpack("<i4i4", chunk, 1)
    assert(version >= 1 and count == #H.params, "unexpected state layout")
    local values = {}
    for i = 1, count do values[i] = string.unpack("<d", chunk, 9 + 8 * (i - 1)) end
    return values
end

-- A stereo region of noise, bounced on the track from the fixed-seed
-- generator in scripts/ (the same samples in every run), placed at
-- `position` with its fades off: the track plays the region's files as they are.
function H.test_region(track, frames, position)
    local generator = ARDOUR.LuaAPI.new_luaproc(Session, "Solenne Test Signal")
    assert(not generator:isnil(), "the test signal script is not in Ardour's script folder")
    assert(track:add_processor_by_index(generator, 0, nil, true) == 0, "cannot insert the test signal")
    local region = track:bounce_range(0, frames, ARDOUR.InterThreadInfo(), generator, true, "signal")
    assert(region and not region:isnil(), "the bounce gave no region")
    assert(track:remove_processor(generator, nil, true) == 0, "cannot remove the test signal")
    H.settle()
    assert(track:nth_plugin(0):isnil(), "the test signal is still on the track")
    local audio = region:to_audioregion()
    audio:set_fade_in_active(false)
    audio:set_fade_out_active(false)
    track:playlist():add_region(region, Temporal.timepos_t(position), 1, false, 0, 0, false)
    assert(region:length():samples() == frames, "the bounced region has the wrong length")
    return region
end

-- Where the region lies and how much is exported: the region and its tail.
H.region = {frames = 12000, position = 24000, tail = 48000}

-- Exports the master bus over the region and its tail as 32-bit float WAV,
-- without normalising or dither (the export preset of export/), into the
-- case folder. One export per Ardour process: Ardour 7.3 corrupts its heap
-- now and then when a process runs a second SimpleExport (with no plug-in at
-- all). And only from a reopened session: in a session created in the same
-- process the export sometimes lags by the backend's output latency (272
-- frames), sometimes not, as Ardour's latency update happens to come.
-- `to` (a session sample) ends the export elsewhere, for a longer tail.
function H.export(name, to)
    local from = H.region.position
    to = to or from + H.region.frames + H.region.tail
    local export = Session:simple_export()
    assert(export:set_preset("9b3d2e71-6a4f-4c05-8e1d-7f2a5c6b8d90"), "the float WAV export preset is missing")
    export:set_folder(H.work .. "/export")
    export:set_name(name)
    export:set_range(from, to)
    assert(export:run_export(), "the export of " .. name .. " failed")
    local path = H.work .. "/export/" .. name .. ".wav"
    assert(io.open(path, "rb"), "the export wrote no " .. path)
    H.exported = true
    return path
end

-- Writes one line per item, for the driver.
function H.write_lines(path, items)
    local f = assert(io.open(path, "w"))
    for _, item in ipairs(items) do f:write(item, "\n") end
    f:close()
end

-- Lines of a text file written by the driver.
function H.lines(path)
    local list = {}
    for line in io.lines(path) do
        if line ~= "" then list[#list + 1] = line end
    end
    return list
end

-- A preset file's name without folder and extension: its label in Ardour.
function H.basename(path)
    return path:match("([^/]+)%.vstpreset$")
end

return H
