#pragma once
// The signals the test suites feed through the engine, the plug-in, the
// analysis and the tools: seeded uniform noise, and seeded noise under an
// exponential envelope that falls 60 dB in a given time.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace testsupport {

/// Uniform noise in [-amplitude, amplitude], one value after another from one
/// seeded generator (values exactly representable as floats).
class NoiseSource {
public:
    explicit NoiseSource(uint32_t seed, float amplitude = 0.5f) : rng_(seed), dist_(-amplitude, amplitude) {}
    float next() { return dist_(rng_); }
    /// The next `n` values.
    std::vector<float> take(std::size_t n) {
        std::vector<float> out(n);
        for (float& x : out) x = next();
        return out;
    }

private:
    std::mt19937 rng_;
    std::uniform_real_distribution<float> dist_;
};

/// `n` values of seeded uniform noise in [-amplitude, amplitude].
inline std::vector<float> noise(std::size_t n, uint32_t seed, float amplitude = 0.5f) {
    return NoiseSource(seed, amplitude).take(n);
}

/// `seconds` of seeded Gaussian noise (standard deviation `deviation`) under
/// an exponential envelope that falls 60 dB in `t60` seconds.
inline std::vector<float> decayingNoise(double t60, double seconds, double sampleRate, uint32_t seed,
                                        double deviation = 0.25) {
    std::vector<float> out(static_cast<std::size_t>(seconds * sampleRate));
    std::mt19937 rng(seed);
    std::normal_distribution<double> dist(0.0, deviation);
    for (std::size_t n = 0; n < out.size(); ++n) {
        const double t = static_cast<double>(n) / sampleRate;
        out[n] = static_cast<float>(dist(rng) * std::pow(10.0, -3.0 * t / t60));
    }
    return out;
}

}  // namespace testsupport
