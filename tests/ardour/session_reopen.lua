-- Later Ardour runs of the reopen case, each a new process opening the saved
-- session. SOLENNE_ARDOUR_PASS "check": the changed values are back in
-- Ardour, in the controller and in the processor (their own states, in a
-- preset saved through Ardour now), the processor reports the synced
-- pre-delay at the session's tempo, and the export is the restored sound;
-- "dry": the same export with the plug-in deactivated, for `solenne render`.
local H = dofile(os.getenv("SOLENNE_ARDOUR_DIR") .. "/solenne_host.lua")
local pass = os.getenv("SOLENNE_ARDOUR_PASS")

local proc, plugin = H.open_session("reopen")

if pass == "check" then
    local plain = {}
    for i, line in ipairs(H.lines(H.work .. "/expected.values")) do plain[i] = tonumber(line) end
    H.settle()
    H.check_values("Ardour after reopening", proc, plugin, plain)
    -- PreDelay Sync is 1/8: an eighth note at the session's tempo, which
    -- must be the 120 BPM of `solenne render` for the export to match it.
    local bpm = H.log_tempo()
    H.check(bpm == 120, "the session's tempo is " .. bpm .. " BPM, not the 120 BPM that solenne render syncs to")
    local reported, eighth = H.reported_ms(proc, plugin), 60000 / bpm / 2
    H.log(string.format("PreDelay in use: %.4f ms", reported))
    H.check(math.abs(reported - eighth) <= 0.03,
            string.format("Ardour shows a pre-delay in use of %.4f ms, not an eighth note's %.4f ms", reported, eighth))

    local saved = plugin:save_preset("reopened")
    if H.check(saved and saved.valid, "Ardour could not save a preset") then
        local _, chunks = H.read_vstpreset(os.getenv("SOLENNE_ARDOUR_USER_PRESETS") .. "/reopened.vstpreset")
        for _, part in ipairs {{"Comp", "processor"}, {"Cont", "controller"}} do
            if H.check(chunks[part[1]], "the saved preset has no " .. part[2] .. " state") then
                local state = H.state_values(chunks[part[1]])
                for i, row in ipairs(H.params) do
                    H.check(math.abs(state[i] - plain[i]) <= 1e-6 * (row.max - row.min),
                            string.format("the %s has %s = %.9g after reopening, expected %.9g", part[2],
                                          row.title, state[i], plain[i]))
                end
            end
        end
    end
    H.export("reopened")
else
    proc:deactivate()
    H.settle()
    H.export("reopened-dry")
end
H.finish()
