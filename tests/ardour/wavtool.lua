-- Float WAV files compared sample by sample, run by ardour7-lua as a plain
-- Lua 5.3 interpreter (so the Ardour suite needs nothing beyond Ardour):
--   wavtool.lua compare A.wav B.wav TOLERANCE   equal length and channels,
--                                               every sample within TOLERANCE,
--                                               A not silent
--   wavtool.lua differs A.wav B.wav FRAME       the files differ, B (the input,
--                                               starting at once) ends at FRAME,
--                                               and A is not silent from there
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
else
    error("usage: wavtool.lua compare A B TOLERANCE | differs A B FRAME | plausible A FRAME | bounded A LIMIT")
end
