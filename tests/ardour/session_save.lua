-- First Ardour run of the reopen case: a session with a region and Solenne,
-- a factory preset chosen and then values changed (one of the ten and three
-- of the later rows, one of them PreDelay Sync, which takes Ardour's tempo),
-- saved.
local H = dofile(os.getenv("SOLENNE_ARDOUR_DIR") .. "/solenne_host.lua")

H.new_session("reopen")
local track = H.new_track("reverb")
H.test_region(track, H.region.frames, H.region.position)
local proc, plugin = H.add_solenne(track)

local preset = assert(plugin:preset_by_label("[FP] Chamber"), "Ardour offers no '[FP] Chamber'")
H.log("loading " .. preset.label)
assert(plugin:load_preset(preset), "Ardour could not load '[FP] Chamber'")
H.settle()
local _, chunks = H.read_vstpreset(H.work .. "/presets/Chamber.vstpreset")
local plain = H.state_values(chunks.Comp)
plain[1] = H.set(proc, plugin, 0, 0.375) -- PreDelay 375 ms
plain[11] = H.set(proc, plugin, 10, 0.5) -- Low Cut about 141 Hz
plain[13] = H.set(proc, plugin, 12, 0.75) -- Width 150 %
plain[17] = H.set(proc, plugin, 16, 7 / 12) -- PreDelay Sync 1/8
H.settle()
local bpm = H.log_tempo()
H.check_values("before saving", proc, plugin, plain)

local lines = {}
for i = 1, #plain do lines[i] = string.format("%.17g", plain[i]) end
H.write_lines(H.work .. "/expected.values", lines)
-- `solenne render` syncs to the session's tempo, 120 BPM in a new session
-- (which the reopened session checks) and also render's own default.
local args = {"--preset", "Chamber", "--tempo", string.format("%.17g", bpm)}
for _, index in ipairs {0, 10, 12, 16} do
    args[#args + 1] = "--set"
    args[#args + 1] = H.render_setting(index, plain[index + 1])
end
H.write_lines(H.work .. "/render.args", args)
H.write_lines(H.work .. "/block.frames", {tostring(Session:get_block_size())})
H.save()
H.finish()
