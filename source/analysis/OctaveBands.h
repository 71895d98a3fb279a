#pragma once
// Octave-band filters for band-wise decay measurements: sixth-order
// Butterworth band-passes (a third-order low-pass prototype moved to the band)
// with edges half an octave either side of the centre, as octave-band
// analysers use them. Plain C++.

#include <array>
#include <cstdint>
#include <vector>

namespace quorelle {

/// The octave bands reported, by centre frequency in Hz.
constexpr std::array<double, 7> kOctaveBandCentresHz = {125.0, 250.0, 500.0, 1000.0, 2000.0, 4000.0, 8000.0};

/// Whether the band around centreHz can be filtered at this rate: its upper
/// edge (centre times the square root of 2) lies clearly below Nyquist.
bool octaveBandFits(double centreHz, double sampleRate);

/// One second-order section, in the form y = b0 x + b1 x' + b2 x'' - a1 y' - a2 y''.
struct Biquad {
    double b0 = 1.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double a1 = 0.0;
    double a2 = 0.0;
};

/// The sections of the band-pass around centreHz at this rate, with unit gain
/// at the centre. Empty when the band does not fit (octaveBandFits).
std::vector<Biquad> octaveBandSections(double centreHz, double sampleRate);

/// The gain of `sections` in cascade at `hz`.
double cascadeGain(const std::vector<Biquad>& sections, double hz, double sampleRate);

/// `x` (frames samples) through the octave band around centreHz, run
/// backwards in time: the response is reversed, filtered and reversed again,
/// which keeps the filter's magnitude response and mirrors its phase. A
/// causal band-pass delays and smears the onset and adds its own ringing
/// after the sound; run backwards, that ringing lands before the onset, where
/// it leaves the decay's slope alone. It shows in the EDT, fitted over the
/// first 10 dB, and in the lowest bands' shortest decays, where the filter's
/// own decay is not short against the response's. Empty when the band does
/// not fit.
std::vector<float> octaveBandReversed(const float* x, int64_t frames, double centreHz, double sampleRate);

}  // namespace quorelle
