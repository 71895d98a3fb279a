ardour {
	["type"]    = "dsp",
	name        = "Solenne Test Signal",
	category    = "Utility",
	license     = "MIT",
	author      = "Solenne tests",
	description = [[Stereo noise from a fixed-seed generator: the same samples in every run, so that two Ardour runs bounce the same region.]]
}

function dsp_ioconfig ()
	return { { audio_in = -1, audio_out = -1 } }
end

local seeds

function dsp_init (rate)
	seeds = { 12345, 67890 }
end

function dsp_run (ins, outs, n_samples)
	for c = 1, #outs do
		local k = (c - 1) % 2 + 1
		local s = seeds[k]
		local out = outs[c]:array ()
		for i = 1, n_samples do
			s = (s * 1103515245 + 12345) % 2147483648
			out[i] = (s / 1073741824 - 1) * 0.25
		end
		seeds[k] = s
	end
end
