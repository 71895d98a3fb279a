-- PreDelay Sync at 1/8 on two tracks of one session, Solenne's VST3 plug-in
-- on one and its LV2 plug-in on the other, while the session's tempo map is
-- changed: each reports (VST3 parameter 17, LV2 port 23) an eighth note at
-- the tempo Ardour passes (its process context, its time positions), up to
-- the PreDelay range's 1000 ms.
local H = dofile(os.getenv("SOLENNE_ARDOUR_DIR") .. "/solenne_host.lua")

-- Tempo in quarter notes per minute and the pre-delay it gives, in ms.
local tempi = {
    {bpm = 120, ms = 250},  -- a new session's tempo
    {bpm = 90, ms = 1000 / 3},
    {bpm = 150, ms = 200},
    {bpm = 20, ms = 1000},  -- 1500 ms, limited
    {bpm = 120, ms = 250},  -- and back
}

H.new_session("tempo")
H.check(H.log_tempo() == 120, "a new session's tempo is not 120 BPM")
-- H.set and H.reported_ms follow H.format, which each instance sets here.
local instances = {}
for _, format in ipairs {"vst3", "lv2"} do
    H.format = format
    local proc, plugin = H.add_solenne(H.new_track("reverb-" .. format))
    H.check(H.set(proc, plugin, 16, 7 / 12) == 7, "PreDelay Sync is not 1/8")
    instances[#instances + 1] = {format = format, proc = proc, plugin = plugin}
end

for _, t in ipairs(tempi) do
    local map = Temporal.TempoMap.fetch_writable()
    map:set_tempo(Temporal.Tempo(t.bpm, t.bpm, 4), Temporal.timepos_t(0))
    Temporal.TempoMap.update(map)
    -- A cycle passes the new tempo, the next brings the report back.
    H.settle()
    H.settle()
    H.check(H.log_tempo() == t.bpm, "the session does not take the tempo " .. t.bpm)
    for _, s in ipairs(instances) do
        H.format = s.format
        local ms = H.reported_ms(s.proc, s.plugin)
        H.log(string.format("%s at %g BPM: PreDelay in use %.4f ms", s.format, t.bpm, ms))
        H.check(math.abs(ms - t.ms) <= 0.03,
                string.format("%s at %g BPM reports a pre-delay in use of %.4f ms, expected %.4f ms", s.format,
                              t.bpm, ms, t.ms))
    end
end
H.finish()
