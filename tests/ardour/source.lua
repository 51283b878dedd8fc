ardour {
	["type"]    = "dsp",
	name        = "Source Sirvane",
	category    = "Utility",
	license     = "MIT",
	author      = "Vantrel",
	description = [[Three tones with a period of 64 samples counted by the source itself, the same input for every track]]
}

-- Driven by its own sample count, not by the transport: the transport's position repeats when
-- the host splits a block at a loop end, and is sometimes the block before's as an export
-- starts. The period divides every block size, so sources added at different times play in
-- phase.
local compte = 0

function dsp_ioconfig ()
	return { { audio_in = -1, audio_out = -1 } }
end

function dsp_run (ins, outs, n)
	for c = 1, #outs do
		local sortie = outs[c]:array ()
		for i = 1, n do
			local phase = 2 * math.pi * ((compte + i - 1) % 64) / 64
			sortie[i] = 0.3 * math.sin (phase + c) + 0.2 * math.sin (3 * phase) + 0.1 * math.sin (5 * phase + 2 * c)
		end
	end
	compte = (compte + n) % 64
end
