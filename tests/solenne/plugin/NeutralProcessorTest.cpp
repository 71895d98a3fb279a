// The processor from the bundle, with every parameter beyond the first ten
// left at its default, sounds exactly as Solenne 1.0 did: host automation of
// the ten (sample-accurate points, as hosts send them), a 1.0 project loaded
// midway, mono and stereo, at three rates. The fingerprints were taken from
// the 1.0 processor on the same sessions and must never change.

#include <cstdint>
#include <cstring>
#include <random>

#include "PluginFixture.h"
#include "params/SolenneParams.h"

namespace {

using namespace plugintest;
using quorelle::solenne::kNumDesignParams;

/// 64-bit FNV-1a over the bits of the samples.
uint64_t addToPrint(uint64_t hash, const float* x, int n) {
    for (int i = 0; i < n; ++i) {
        uint32_t bits;
        std::memcpy(&bits, &x[i], sizeof bits);
        for (int b = 0; b < 4; ++b) {
            hash ^= (bits >> (8 * b)) & 0xffu;
            hash *= 0x100000001b3ull;
        }
    }
    return hash;
}

struct NeutralCase {
    double rate;
    int channels;
    uint32_t seed;
    uint64_t fingerprint;
};

uint64_t renderSession(const NeutralCase& c) {
    auto p = makeProcessor(c.rate, 2048, c.channels);
    std::mt19937 rng(c.seed);
    vsthost::ProcessBuffers buffers(c.channels, 2048);
    vsthost::ParameterChanges changes;
    const int sizes[] = {1, 16, 32, 100, 256, 512, 2048};
    uint64_t print = 0xcbf29ce484222325ull;
    const auto total = static_cast<int64_t>(c.rate * 6.0);
    bool loaded = false;
    for (int64_t at = 0; at < total;) {
        const int n = sizes[rng() % 7];
        changes.clear();
        // Now and then a few points for one of the ten, anywhere in the block.
        if (rng() % 4 == 0) {
            const auto id = static_cast<Steinberg::Vst::ParamID>(rng() % kNumDesignParams);
            for (int k = 0; k < 3; ++k)
                changes.add(id, static_cast<int32_t>(rng() % static_cast<uint32_t>(n)),
                            (rng() % 1001) / 1000.0);
        }
        if (!loaded && at > total / 2) {
            // A project saved by 1.0: ten values.
            EXPECT_EQ(p->loadState(makeState(2, 10, {80, 50, 4000, 1.1, 70, 45, 3, 6, -3, 2})),
                      Steinberg::kResultOk);
            loaded = true;
        }
        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < n; ++i)
                buffers.input32(ch)[i] = at < total / 3 || (at > total / 2 && at < 2 * total / 3)
                                             ? static_cast<float>(static_cast<int32_t>(rng())) * 0x1p-33f
                                             : 0.0f;
        EXPECT_EQ(p->process(buffers.prepare(n, &changes)), Steinberg::kResultOk);
        for (int ch = 0; ch < c.channels; ++ch) print = addToPrint(print, buffers.output32(ch), n);
        at += n;
    }
    return print;
}

TEST(NeutralProcessor, AutomationOfTheTenAndA10ProjectSoundAsIn10) {
    const NeutralCase cases[] = {
        {44100.0, 2, 5u, 0xf34719fdfd0357bfull},
        {48000.0, 2, 6u, 0x61934a6124eaff1aull},
        {96000.0, 2, 7u, 0x9f0fb3aa48eaf80eull},
        {48000.0, 1, 8u, 0x2b771a534aabac15ull},
    };
    for (const NeutralCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.channels << " channel(s)");
        const uint64_t print = renderSession(c);
        EXPECT_EQ(print, c.fingerprint) << std::hex << "0x" << print;
    }
}

}  // namespace
