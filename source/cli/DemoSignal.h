#pragma once
// A short dry demo made in code: drum hits and plucked notes, the same every
// time for the same seed.

#include <cstdint>

#include "AudioFile.h"

namespace solenne_cli {

/// About seven seconds of stereo audio at `sampleRate`, peaking at -6 dBFS.
Audio makeDemoSignal(double sampleRate, uint32_t seed = 2026);

}  // namespace solenne_cli
