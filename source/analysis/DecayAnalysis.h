#pragma once
// Reverberation time of a recorded impulse response, by Schroeder backward
// integration. Shared by the tests and the command-line tools; no plug-in API.
//
// The figures follow the usual room-acoustics definitions: T30 is the slope of
// the energy decay curve fitted from -5 dB to -35 dB and extrapolated to a
// 60 dB fall (so twice the time of the 30 dB span), EDT the slope from 0 dB to
// -10 dB extrapolated the same way (six times the time of the 10 dB span).

#include <cstdint>
#include <vector>

namespace quorelle {

/// The outcome of a decay measurement.
struct DecayMeasurement {
    bool valid = false;      ///< the curve reached both levels and falls between them
    double seconds = 0.0;    ///< time for a 60 dB fall, from the fitted slope
    double startTime = 0.0;  ///< seconds from frame 0 where the fit starts (the curve leaves the start level)
    double endTime = 0.0;    ///< seconds from frame 0 where it first reaches the end level
};

/// The energy decay curve of an impulse response: for each frame, the energy
/// from that frame to the end, summed over the channels, in dB relative to
/// the total. After the last non-zero frame the entries are -infinity; a
/// silent response gives all -infinity. `channels` holds numChannels arrays
/// of numFrames samples.
std::vector<double> energyDecayCurveDb(const float* const* channels, int32_t numChannels, int64_t numFrames);

/// How far below the end level the fitted line must reach by the end of the
/// response for a fit to count, in dB.
constexpr double kTruncationMarginDb = 10.0;

/// Fits a least-squares line to an energy decay curve (as energyDecayCurveDb
/// gives it) between the start and end levels (startDb <= 0, startDb above
/// endDb) and extrapolates the slope to a 60 dB fall. The fit starts at the
/// last frame still at or above startDb, so a response that starts late (a
/// pre-delay holds the curve at 0 dB) is fitted from its onset, and ends at
/// the first frame at or below endDb. Not valid when the response stops
/// before the fitted line falls kTruncationMarginDb below endDb: a response
/// cut short reaches any level in its last frames, at the wrong slope.
DecayMeasurement fitDecay(const std::vector<double>& curveDb, double sampleRate, double startDb,
                          double endDb);

/// fitDecay on the energy decay curve of the response.
DecayMeasurement measureDecay(const float* const* channels, int32_t numChannels, int64_t numFrames,
                              double sampleRate, double startDb, double endDb);

/// Levels of the two standard fits.
constexpr double kT30StartDb = -5.0;
constexpr double kT30EndDb = -35.0;
constexpr double kEdtStartDb = 0.0;
constexpr double kEdtEndDb = -10.0;

/// T30: measureDecay from -5 dB to -35 dB. The response should run well past
/// the -35 dB point (truncation flattens the curve's end).
DecayMeasurement measureT30(const float* const* channels, int32_t numChannels, int64_t numFrames,
                            double sampleRate);

/// The T30 and early decay time (EDT, 0 dB to -10 dB) of one curve.
DecayMeasurement fitT30(const std::vector<double>& curveDb, double sampleRate);
DecayMeasurement fitEdt(const std::vector<double>& curveDb, double sampleRate);

}  // namespace quorelle
