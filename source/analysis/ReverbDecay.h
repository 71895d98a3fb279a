#pragma once
// The decay figures of a reverb's impulse response: the energy decay curve
// with its T30 and EDT over the whole band, T30 and EDT in each octave band
// from 125 Hz to 8 kHz, and the mid-frequency figures (500 Hz and 1 kHz).
// Plain C++.
//
// The mid-frequency T30 is the one to hold against a reverb time setting. The
// whole-band curve weighs every frequency by its energy, and a reverb's early
// reflections carry energy up to Nyquist while its damped tail does not, so
// the whole-band curve falls fast at first and its T30 reads short of the
// decay the bands show.

#include <cstdint>
#include <vector>

#include "analysis/DecayAnalysis.h"

namespace quorelle {

struct BandDecay {
    double centreHz = 0.0;
    DecayMeasurement t30;
    DecayMeasurement edt;
};

struct ReverbDecay {
    /// Energy decay curve of the whole band (energyDecayCurveDb).
    std::vector<double> curveDb;
    DecayMeasurement t30;
    DecayMeasurement edt;
    /// One entry per octave band that fits below Nyquist at the rate, from
    /// 125 Hz upward; a band whose decay could not be fitted has invalid
    /// measurements.
    std::vector<BandDecay> bands;
    /// The single figures rooms are quoted by: the mean of the 500 Hz and
    /// 1 kHz bands' T30 and EDT. 0 when either band could not be fitted.
    double t30Mid = 0.0;
    double edtMid = 0.0;
};

/// Measures a response (numChannels arrays of numFrames samples). Each band's
/// curve sums the channels' band energies, as the whole-band curve does.
/// The response should hold the reverberation only: a direct sound in it
/// drops the curve at once and takes the fit's levels with it.
ReverbDecay analyseReverbDecay(const float* const* channels, int32_t numChannels, int64_t numFrames,
                               double sampleRate);

/// The band with this centre frequency, or nullptr when it was not measured.
const BandDecay* findBand(const ReverbDecay& decay, double centreHz);

}  // namespace quorelle
