-- Float WAV files compared sample by sample, run by ardour7-lua as a plain
-- Lua 5.3 interpreter (so the Ardour suite needs nothing beyond Ardour):
--   wavtool.lua compare A.wav B.wav TOLERANCE   equal length and channels,
--                                               every sample within TOLERANCE,
--                                               A not silent
--   wavtool.lua differs A.wav B.wav FRAME       the files differ, B (the input,
--                                               starting at once) ends at FRAME,
--                                               and A is not silent from there
--   wavtool.lua freeze A.wav END ON OFF WINDOW RT
--                                               A's level decays from frame END
--                                               to ON, holds from ON to OFF and
--                                               decays at RT seconds after OFF
-- Prints what it found; exits non-zero through error() on a mismatch.

local function read_wav(path)
    local f = assert(io.open(path, "rb"))
    local data = f:read("a")
    f:close()
    assert(data:sub(1, 4) == "RIFF" and data:sub(9, 12) == "WAVE", path .. ": not a RIFF/WAVE file")
    local pos, format, channels, rate, bits = 13, nil, nil, nil, nil
    local samples, frames
    while pos + 8 <= #data do
        local id, size = data:sub(pos, pos + 3), string.unpack("<I4", data, pos + 4)
        local body = pos + 8
        if id == "fmt " then
            format, channels, rate = string.unpack("<I2I2I4", data, body)
            bits = string.unpack("<I2", data, body + 14)
            if format == 0xFFFE then format = string.unpack("<I2", data, body + 24) end
        elseif id == "data" then
            assert(format == 3 and bits == 32, path .. ": not 32-bit float samples")
            frames = size // (4 * channels)
            samples = {}
            for i = 0, frames * channels - 1 do
                samples[i + 1] = string.unpack("<f", data, body + 4 * i)
            end
        end
        pos = body + size + (size % 2)
    end
    assert(samples, path .. ": no data chunk")
    return {path = path, channels = channels, rate = rate, frames = frames, samples = samples}
end

local function describe(w)
    return string.format("%s: %d frames, %d channels, %d Hz", w.path, w.frames, w.channels, w.rate)
end

-- Largest magnitude in the interleaved frames [from, to).
local function peak(w, from, to)
    local p = 0
    for i = from * w.channels + 1, to * w.channels do
        p = math.max(p, math.abs(w.samples[i]))
    end
    return p
end

-- RMS level in dB (both channels together) of the frames [from, to).
local function level(w, from, to)
    local sum = 0
    for i = from * w.channels + 1, to * w.channels do
        local x = w.samples[i]
        sum = sum + x * x
    end
    if sum == 0 then return -math.huge end
    return 10 * math.log(sum / ((to - from) * w.channels), 10)
end

local command = arg[1]
if command == "compare" then
    local a, b, tolerance = read_wav(arg[2]), read_wav(arg[3]), tonumber(arg[4])
    print(describe(a))
    print(describe(b))
    assert(a.channels == b.channels and a.rate == b.rate, "channel count or rate differs")
    assert(a.frames == b.frames, "lengths differ")
    local worst, at = 0, 0
    for i = 1, #a.samples do
        local d = math.abs(a.samples[i] - b.samples[i])
        if d > worst then worst, at = d, i - 1 end
    end
    print(string.format("peak %.6g, largest difference %.3g at frame %d channel %d (tolerance %.3g)",
                        peak(a, 0, a.frames), worst, at // a.channels, at % a.channels, tolerance))
    if peak(a, 0, a.frames) < 1e-3 then error("the first file is silent: nothing was compared") end
    if worst > tolerance then error("the files differ by more than the tolerance") end
elseif command == "differs" then
    local a, b, from = read_wav(arg[2]), read_wav(arg[3]), math.tointeger(tonumber(arg[4]))
    print(describe(a))
    print(describe(b))
    assert(a.frames == b.frames and a.channels == b.channels, "the two exports differ in shape")
    local worst = 0
    for i = 1, #a.samples do worst = math.max(worst, math.abs(a.samples[i] - b.samples[i])) end
    local tail, dryTail = peak(a, from, a.frames), peak(b, from, b.frames)
    print(string.format("input peak %.4g, largest change %.4g, tail peak after frame %d: %.4g (dry %.4g)",
                        peak(b, 0, b.frames), worst, from, tail, dryTail))
    if peak(b, 0, b.frames) < 1e-2 then error("the input is silent") end
    if peak(b, 0, 1) == 0 then error("the input does not start at the export's start (the export lags)") end
    if worst < 1e-3 then error("the processed audio is the same as the input") end
    if dryTail ~= 0 then error("the input is not silent after its end") end
    if tail < 1e-4 then error("no tail after the input ends") end
elseif command == "plausible" then
    -- An export of the test signal with no plug-in at work: every sample
    -- finite and within full scale, and silence after the region.
    local a, from = read_wav(arg[2]), math.tointeger(tonumber(arg[3]))
    print(describe(a))
    for i = 1, #a.samples do
        local x = a.samples[i]
        if x ~= x or math.abs(x) > 1 then
            error(string.format("sample %g at frame %d is no sample of the test signal", x, (i - 1) // a.channels))
        end
    end
    if peak(a, from, a.frames) ~= 0 then error("not silent after the region") end
elseif command == "bounded" then
    -- Every sample finite and within LIMIT.
    local a, limit = read_wav(arg[2]), tonumber(arg[3])
    print(describe(a))
    for i = 1, #a.samples do
        local x = a.samples[i]
        if x ~= x or math.abs(x) > limit then
            error(string.format("sample %g at frame %d is beyond %g", x, (i - 1) // a.channels, limit))
        end
    end
elseif command == "freeze" then
    -- A tail frozen from frame ON to frame OFF, the input ending at END,
    -- measured in windows of WINDOW frames: decaying from END to ON (each
    -- window at least 1 dB below the one before), held from ON to OFF (all
    -- windows within 1 dB, well above silence), and from one window after
    -- OFF (the switch glides) decaying again at the reverb time RT seconds
    -- within 20 % (from the least-squares slope of the windows' levels),
    -- the last window at least 20 dB below the held level.
    local a = read_wav(arg[2])
    local stop, on, off, window = math.tointeger(tonumber(arg[3])), math.tointeger(tonumber(arg[4])),
                                  math.tointeger(tonumber(arg[5])), math.tointeger(tonumber(arg[6]))
    local rt = tonumber(arg[7])
    print(describe(a))
    local function windows(from, to)
        local list = {}
        for start = from, to - window, window do
            list[#list + 1] = {at = start / a.rate, db = level(a, start, start + window)}
        end
        return list
    end
    local function show(what, list)
        for _, w in ipairs(list) do print(string.format("%-9s %7.3f s %8.2f dB", what, w.at, w.db)) end
    end
    local before, held, after = windows(stop, on), windows(on, off), windows(off + window, a.frames)
    show("decaying", before)
    show("frozen", held)
    show("released", after)
    assert(#before >= 2 and #held >= 2 and #after >= 3, "too few windows in some part of the export")
    for i = 2, #before do
        if not (before[i].db <= before[i - 1].db - 1) then
            error(string.format("the tail does not decay before the freeze (%.2f dB at %.3f s after %.2f dB)",
                                before[i].db, before[i].at, before[i - 1].db))
        end
    end
    local low, high = math.huge, -math.huge
    for _, w in ipairs(held) do low, high = math.min(low, w.db), math.max(high, w.db) end
    print(string.format("frozen: %.2f to %.2f dB (%.2f dB apart)", low, high, high - low))
    if not (low > -90) then error("the frozen tail is silent or nearly so") end
    if high - low > 1 then error("the level moves by more than 1 dB while frozen") end
    -- Least-squares slope of level over time, in dB per second.
    local n, st, sd, stt, std = #after, 0, 0, 0, 0
    for _, w in ipairs(after) do
        st, sd, stt, std = st + w.at, sd + w.db, stt + w.at * w.at, std + w.at * w.db
    end
    local slope = (n * std - st * sd) / (n * stt - st * st)
    local measured = -60 / slope
    print(string.format("released: %.1f dB/s, a reverb time of %.3g s (set %.3g s); last window %.2f dB below the frozen level",
                        slope, measured, rt, low - after[n].db))
    for i = 2, n do
        if not (after[i].db < after[i - 1].db) then
            error(string.format("the tail does not decay after the release (%.2f dB at %.3f s after %.2f dB)",
                                after[i].db, after[i].at, after[i - 1].db))
        end
    end
    if not (math.abs(measured - rt) <= 0.2 * rt) then error("the release does not decay at the set reverb time") end
    if not (after[n].db <= low - 20) then error("the tail is not 20 dB below the frozen level by the end") end
else
    error("usage: wavtool.lua compare A B TOLERANCE | differs A B FRAME | plausible A FRAME | bounded A LIMIT | "
          .. "freeze A END ON OFF WINDOW RT")
end
