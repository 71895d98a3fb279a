#include "analysis/DecayAnalysis.h"

#include <cmath>
#include <limits>

namespace quorelle {

std::vector<double> energyDecayCurveDb(const float* const* channels, int32_t numChannels, int64_t numFrames) {
    if (numFrames <= 0) {
        return {};
    }
    const auto count = static_cast<std::size_t>(numFrames);
    std::vector<double> curve(count, 0.0);

    // Backward integral of the squared response, summed over the channels.
    double energy = 0.0;
    for (std::size_t n = count; n-- > 0;) {
        for (int32_t c = 0; c < numChannels; ++c) {
            const double x = channels[c][n];
            energy += x * x;
        }
        curve[n] = energy;
    }

    const double total = energy;
    for (double& value : curve) {
        value = (total > 0.0 && value > 0.0) ? 10.0 * std::log10(value / total)
                                             : -std::numeric_limits<double>::infinity();
    }
    return curve;
}

DecayMeasurement fitDecay(const std::vector<double>& curve, double sampleRate, double startDb, double endDb) {
    DecayMeasurement result;
    if (!(sampleRate > 0.0) || !(startDb > endDb) || !(startDb <= 0.0)) {
        return result;
    }

    // The curve never rises, so the first crossings bound the fitted range.
    // The start moves on over a stretch that stays at the start level: for a
    // fit from 0 dB, that is the silence before the response begins.
    std::size_t first = curve.size();
    std::size_t last = curve.size();
    for (std::size_t n = 0; n < curve.size(); ++n) {
        if (first == curve.size() && curve[n] <= startDb) {
            first = n;
            while (first + 1 < curve.size() && curve[first + 1] >= startDb) ++first;
        }
        if (curve[n] <= endDb) {
            last = n;
            break;
        }
    }
    if (first >= last || last == curve.size()) {
        return result;
    }

    // Least squares of level (dB) over time (s), centred for accuracy.
    const double count = static_cast<double>(last - first + 1);
    double meanT = 0.0;
    double meanL = 0.0;
    for (std::size_t n = first; n <= last; ++n) {
        meanT += static_cast<double>(n) / sampleRate;
        meanL += curve[n];
    }
    meanT /= count;
    meanL /= count;
    double covariance = 0.0;
    double variance = 0.0;
    for (std::size_t n = first; n <= last; ++n) {
        const double dt = static_cast<double>(n) / sampleRate - meanT;
        covariance += dt * (curve[n] - meanL);
        variance += dt * dt;
    }
    if (!(variance > 0.0)) {
        return result;
    }
    const double slope = covariance / variance;
    if (!(slope < 0.0)) {
        return result;
    }
    // A response cut off while still ringing has a curve that plunges to
    // nothing at its end, and reaches any end level there however slow the
    // decay. Like a noise floor, the cut must lie well below the range
    // fitted: the fitted line must have fallen kTruncationMarginDb below the
    // end level by the last frame.
    const double lastTime = static_cast<double>(curve.size() - 1) / sampleRate;
    if (meanL + slope * (lastTime - meanT) > endDb - kTruncationMarginDb) {
        return result;
    }

    result.valid = true;
    result.seconds = -60.0 / slope;
    result.startTime = static_cast<double>(first) / sampleRate;
    result.endTime = static_cast<double>(last) / sampleRate;
    return result;
}

DecayMeasurement measureDecay(const float* const* channels, int32_t numChannels, int64_t numFrames,
                              double sampleRate, double startDb, double endDb) {
    if (!(sampleRate > 0.0) || !(startDb > endDb)) {
        return {};
    }
    return fitDecay(energyDecayCurveDb(channels, numChannels, numFrames), sampleRate, startDb, endDb);
}

DecayMeasurement measureT30(const float* const* channels, int32_t numChannels, int64_t numFrames,
                            double sampleRate) {
    return measureDecay(channels, numChannels, numFrames, sampleRate, kT30StartDb, kT30EndDb);
}

DecayMeasurement fitT30(const std::vector<double>& curveDb, double sampleRate) {
    return fitDecay(curveDb, sampleRate, kT30StartDb, kT30EndDb);
}

DecayMeasurement fitEdt(const std::vector<double>& curveDb, double sampleRate) {
    return fitDecay(curveDb, sampleRate, kEdtStartDb, kEdtEndDb);
}

}  // namespace quorelle
