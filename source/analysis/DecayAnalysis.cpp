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

DecayMeasurement measureDecay(const float* const* channels, int32_t numChannels, int64_t numFrames,
                              double sampleRate, double startDb, double endDb) {
    DecayMeasurement result;
    if (!(sampleRate > 0.0) || !(startDb > endDb)) {
        return result;
    }
    const std::vector<double> curve = energyDecayCurveDb(channels, numChannels, numFrames);

    // The curve never rises, so the first crossings bound the fitted range.
    std::size_t first = curve.size();
    std::size_t last = curve.size();
    for (std::size_t n = 0; n < curve.size(); ++n) {
        if (first == curve.size() && curve[n] <= startDb) {
            first = n;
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

    result.valid = true;
    result.seconds = -60.0 / slope;
    result.startTime = static_cast<double>(first) / sampleRate;
    result.endTime = static_cast<double>(last) / sampleRate;
    return result;
}

DecayMeasurement measureT30(const float* const* channels, int32_t numChannels, int64_t numFrames,
                            double sampleRate) {
    return measureDecay(channels, numChannels, numFrames, sampleRate, -5.0, -35.0);
}

}  // namespace quorelle
