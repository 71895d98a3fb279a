#pragma once
// Shared helpers for the engine tests: parameter set-up, settling the smoothed
// controls, rendering and seeded noise.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <random>
#include <utility>
#include <vector>

#include "params/SolenneParams.h"
#include "reverb/ReverbEngine.h"
#include "support/TestSignals.h"

namespace quorelle {
namespace solenne {
namespace test {

using Setting = std::pair<ParamId, double>;

/// A stereo signal.
struct Stereo {
    std::vector<float> left;
    std::vector<float> right;

    explicit Stereo(std::size_t frames = 0) : left(frames, 0.0f), right(frames, 0.0f) {}
    std::size_t frames() const { return left.size(); }
};

/// Sets every parameter to its table default, then applies the overrides.
inline void applySettings(ReverbEngine& engine, std::initializer_list<Setting> overrides) {
    const ParamDescriptor* rows = getParamDescriptors();
    for (int32_t i = 0; i < kNumParams; ++i) {
        engine.setParameter(rows[i].id, rows[i].defaultValue);
    }
    for (const Setting& s : overrides) {
        engine.setParameter(s.first, s.second);
    }
}

inline bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

inline bool sameControls(const SmoothedControls& a, const SmoothedControls& b) {
    return sameBits(a.damping, b.damping) && sameBits(a.gainL, b.gainL) && sameBits(a.gainR, b.gainR) &&
           sameBits(a.diffusion, b.diffusion) && sameBits(a.earlyLate, b.earlyLate) && sameBits(a.mix, b.mix);
}

/// Runs empty blocks until every smoothed control has stopped moving (the
/// float smoothing reaches a fixed point near its target). Returns the
/// number of blocks run.
inline int settle(ReverbEngine& engine) {
    for (int blocks = 1; blocks <= 20000; ++blocks) {
        const SmoothedControls before = engine.getSmoothed();
        engine.process(nullptr, nullptr, nullptr, nullptr, 0);
        if (sameControls(before, engine.getSmoothed())) {
            return blocks;
        }
    }
    return -1;
}

/// A prepared engine with the given settings, controls settled, memory silent.
inline void prepareSettled(ReverbEngine& engine, double sampleRate,
                           std::initializer_list<Setting> overrides) {
    engine.prepare(sampleRate, 512);
    applySettings(engine, overrides);
    settle(engine);
    engine.reset();
}

/// Processes `input` in blocks of blockSize frames into a new signal.
inline Stereo render(ReverbEngine& engine, const Stereo& input, int32_t blockSize) {
    Stereo out(input.frames());
    const auto total = static_cast<int32_t>(input.frames());
    for (int32_t start = 0; start < total; start += blockSize) {
        const int32_t n = std::min(blockSize, total - start);
        engine.process(input.left.data() + start, input.right.data() + start, out.left.data() + start,
                       out.right.data() + start, n);
    }
    return out;
}

/// Uniform noise in [-amplitude, amplitude] on both channels, seeded.
inline Stereo noise(std::size_t frames, uint32_t seed, float amplitude = 0.5f) {
    testsupport::NoiseSource source(seed, amplitude);
    Stereo s(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        s.left[i] = source.next();
        s.right[i] = source.next();
    }
    return s;
}

/// The first frame at or after `from` whose magnitude exceeds threshold, or -1.
inline int64_t firstAbove(const std::vector<float>& x, float threshold, std::size_t from = 0) {
    for (std::size_t i = from; i < x.size(); ++i) {
        if (x[i] > threshold || x[i] < -threshold) {
            return static_cast<int64_t>(i);
        }
    }
    return -1;
}

/// The largest magnitude in [from, to).
inline float peakIn(const std::vector<float>& x, std::size_t from, std::size_t to) {
    float peak = 0.0f;
    for (std::size_t i = from; i < to && i < x.size(); ++i) {
        const float m = x[i] < 0.0f ? -x[i] : x[i];
        peak = m > peak ? m : peak;
    }
    return peak;
}

}  // namespace test
}  // namespace solenne
}  // namespace quorelle
