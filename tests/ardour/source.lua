ardour {
	["type"]    = "dsp",
	name        = "Source Sirvane",
	category    = "Utility",
	license     = "MIT",
	author      = "Vantrel",
	description = [[Three tones with a period of 64 samples set by the transport, the same input for every export]]
}

-- Set by the transport position, with a period that divides every block size: the host
-- sometimes reports the position of the block before as an export starts.
function dsp_ioconfig ()
	return { { audio_in = -1, audio_out = -1 } }
end

function dsp_run (ins, outs, n)
	local position = Session:transport_sample ()
	for c = 1, #outs do
		local sortie = outs[c]:array ()
		for i = 1, n do
			local phase = 2 * math.pi * ((position + i - 1) % 64) / 64
			sortie[i] = 0.3 * math.sin (phase + c) + 0.2 * math.sin (3 * phase) + 0.1 * math.sin (5 * phase + 2 * c)
		end
	end
end
