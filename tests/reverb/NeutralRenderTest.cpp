// The engine with every parameter beyond the first ten at its neutral value
// renders exactly what Solenne 1.0 rendered: the fingerprints below were taken
// from the 1.0 engine on the same sessions (bursts of noise and silences long
// enough to sleep, the ten parameters automated at random moments, blocks of
// many sizes) and must never change.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "EngineTestSupport.h"

namespace quorelle {
namespace solenne {
namespace {

/// 64-bit FNV-1a over the bits of both channels, frame by frame.
class Fingerprint {
public:
    void add(float left, float right) {
        addWord(bitsOf(left));
        addWord(bitsOf(right));
    }
    uint64_t value() const { return hash_; }

private:
    static uint32_t bitsOf(float x) {
        uint32_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        return bits;
    }
    void addWord(uint32_t word) {
        for (int b = 0; b < 4; ++b) {
            hash_ ^= (word >> (8 * b)) & 0xffu;
            hash_ *= 0x100000001b3ull;
        }
    }
    uint64_t hash_ = 0xcbf29ce484222325ull;
};

/// A value of row `row` between its limits, from raw generator output (no
/// library distribution, whose results may differ between standard libraries).
double valueOf(int32_t row, uint32_t raw) {
    const ParamDescriptor& r = getParamDescriptors()[row];
    const double unit = raw / 4294967296.0;
    if (row == kReverbTime) return 0.1 + 0.7 * unit;  // tails short enough for the silences
    if (r.kind == kStepped) return static_cast<double>(raw % static_cast<uint32_t>(r.maxValue + 1.0));
    return r.minValue + (r.maxValue - r.minValue) * unit;
}

struct Session {
    double rate;
    uint32_t seed;
    uint64_t fingerprint;
};

/// Renders the session through process (block renderer, sleeping on) and
/// answers the fingerprint of its output; also checks that it slept.
uint64_t render(const Session& s, SimdLevel level) {
    std::mt19937 rng(s.seed);
    ReverbEngine engine;
    engine.setSimdLevel(level);
    engine.prepare(s.rate, 4096);
    const ParamDescriptor* rows = getParamDescriptors();
    for (int32_t i = 0; i < kNumDesignParams; ++i) engine.setParameter(rows[i].id, rows[i].defaultValue);
    engine.setParameter(kReverbTime, 0.7);

    const int32_t blockSizes[] = {1, 7, 32, 64, 127, 333, 512, 1024, 4096};
    std::vector<float> inL(4096), inR(4096), outL(4096), outR(4096);
    Fingerprint print;
    const auto total = static_cast<int64_t>(s.rate * 14.0);
    int64_t at = 0;
    while (at < total) {
        // A second of sound, then five of silence, then a short burst.
        const int64_t second = at / static_cast<int64_t>(s.rate);
        const bool sound =
            second == 0 || second == 6 || (second == 12 && at % static_cast<int64_t>(s.rate) < 4000);
        if (rng() % 8 == 0) {
            const auto row = static_cast<int32_t>(rng() % kNumDesignParams);
            engine.setParameter(rows[row].id, valueOf(row, rng()));
        }
        const int32_t frames = blockSizes[rng() % 9];
        for (int32_t i = 0; i < frames; ++i) {
            const auto f = static_cast<std::size_t>(i);
            inL[f] = sound ? static_cast<float>(static_cast<int32_t>(rng())) * 0x1p-32f : 0.0f;
            inR[f] = sound ? static_cast<float>(static_cast<int32_t>(rng())) * 0x1p-32f : 0.0f;
        }
        engine.process(inL.data(), inR.data(), outL.data(), outR.data(), frames);
        for (int32_t i = 0; i < frames; ++i)
            print.add(outL[static_cast<std::size_t>(i)], outR[static_cast<std::size_t>(i)]);
        at += frames;
    }
    EXPECT_GE(engine.getSleepCount(), 1) << "the session should sleep at least once";
    return print.value();
}

TEST(NeutralRender, EveryRateAndRendererGivesTheFingerprintOfTheTenParameterEngine) {
    const Session sessions[] = {
        {44100.0, 11u, 0x139434d8b6dbb296ull},
        {48000.0, 22u, 0xe2ff172dcfa72950ull},
        {96000.0, 33u, 0xa8b1a4cc66aa9205ull},
    };
    for (const Session& s : sessions) {
        for (const SimdLevel level : ReverbEngine::simdLevelsHere()) {
            SCOPED_TRACE(testing::Message() << s.rate << " Hz, " << simdLevelName(level));
            const uint64_t print = render(s, level);
            EXPECT_EQ(print, s.fingerprint) << std::hex << "0x" << print;
        }
    }
}

}  // namespace
}  // namespace solenne
}  // namespace quorelle
