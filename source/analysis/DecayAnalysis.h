#pragma once
// Reverberation time of a recorded impulse response, by Schroeder backward
// integration. Shared by the tests and the command-line tools; no plug-in API.

#include <cstdint>
#include <vector>

namespace quorelle {

/// The outcome of a decay measurement.
struct DecayMeasurement {
    bool valid = false;      ///< the curve reached both levels and falls between them
    double seconds = 0.0;    ///< time for a 60 dB fall, from the fitted slope
    double startTime = 0.0;  ///< seconds from frame 0 where the curve first reaches the start level
    double endTime = 0.0;    ///< seconds from frame 0 where it first reaches the end level
};

/// The energy decay curve of an impulse response: for each frame, the energy
/// from that frame to the end, summed over the channels, in dB relative to
/// the total. After the last non-zero frame the entries are -infinity; a
/// silent response gives all -infinity. `channels` holds numChannels arrays
/// of numFrames samples.
std::vector<double> energyDecayCurveDb(const float* const* channels, int32_t numChannels, int64_t numFrames);

/// Fits a least-squares line to the energy decay curve between its first
/// crossing of startDb and its first crossing of endDb (both below 0,
/// startDb above endDb) and extrapolates the slope to a 60 dB fall.
DecayMeasurement measureDecay(const float* const* channels, int32_t numChannels, int64_t numFrames,
                              double sampleRate, double startDb, double endDb);

/// T30: measureDecay from -5 dB to -35 dB. The response should run well past
/// the -35 dB point (truncation flattens the curve's end).
DecayMeasurement measureT30(const float* const* channels, int32_t numChannels, int64_t numFrames,
                            double sampleRate);

}  // namespace quorelle
