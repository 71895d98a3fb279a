// Sleeping: process falls asleep once the tail can no longer be heard and
// wakes on input. Checked against processReference on a second engine, which
// never sleeps: the same bits until the first sleep, within one step of a
// 24-bit file (2^-24) afterwards, and the same controls throughout.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "EngineTestSupport.h"

namespace quorelle {
namespace solenne {
namespace {

constexpr float kOneStep = 0x1p-24f;

/// Bursts of noise at several levels between silences from a few frames to
/// several seconds, all at `rate`.
test::Stereo burstsAndSilences(double rate, std::mt19937& rng) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double silences[] = {0.0003, 0.05, 0.6, 2.5, 7.0, 9.0};
    const float levels[] = {1.0f, 0.3f, 0.01f, 1e-4f};
    test::Stereo signal;
    for (int segment = 0; segment < 9; ++segment) {
        const auto burst = static_cast<std::size_t>(rate * (0.001 + 0.6 * unit(rng)));
        const test::Stereo noise = test::noise(burst, static_cast<uint32_t>(rng()), levels[rng() % 4]);
        signal.left.insert(signal.left.end(), noise.left.begin(), noise.left.end());
        signal.right.insert(signal.right.end(), noise.right.begin(), noise.right.end());
        // The long silences come often enough that every session sleeps.
        const double seconds = segment % 3 == 2 ? silences[4 + rng() % 2] : silences[rng() % 6];
        const auto quiet = static_cast<std::size_t>(rate * seconds);
        signal.left.insert(signal.left.end(), quiet, 0.0f);
        signal.right.insert(signal.right.end(), quiet, 0.0f);
    }
    return signal;
}

/// A value in the table's range; reverb times stay short enough for the
/// session's silences to outlast their tails.
double sessionValue(ParamId id, std::mt19937& rng) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    if (id == kReverbTime) {
        return 0.1 + 0.9 * unit(rng);
    }
    const ParamDescriptor& row = getParamDescriptors()[id];
    return row.minValue + (row.maxValue - row.minValue) * unit(rng);
}

struct SleepSession {
    double rate;
    SimdLevel level;
    uint32_t seed;
};

void runSleepSession(const SleepSession& s) {
    std::ostringstream name;
    name << simdLevelName(s.level) << " at " << s.rate << " Hz, seed " << s.seed;
    SCOPED_TRACE(name.str());
    std::mt19937 rng(s.seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const test::Stereo in = burstsAndSilences(s.rate, rng);

    ReverbEngine sleeper;
    ReverbEngine reference;
    sleeper.setSimdLevel(s.level);
    for (ReverbEngine* engine : {&sleeper, &reference}) {
        engine->prepare(s.rate, 4096);
        test::applySettings(*engine, {{kReverbTime, 0.8}, {kRoomSize, 6.0}});
    }

    const int32_t blockSizes[] = {0, 1, 7, 64, 127, 333, 512, 1000, 1024, 4096};
    std::vector<float> outL(4096), outR(4096), refL(4096), refR(4096);
    int64_t wakes = 0;
    std::size_t at = 0;
    while (at < in.frames()) {
        if (unit(rng) < 0.03) {
            const auto id = static_cast<ParamId>(rng() % kNumParams);
            const double value = sessionValue(id, rng);
            sleeper.setParameter(id, value);
            reference.setParameter(id, value);
        }
        if (unit(rng) < 0.002) {
            sleeper.reset();
            reference.reset();
        }
        const auto frames = static_cast<int32_t>(
            std::min<std::size_t>(static_cast<std::size_t>(blockSizes[rng() % 10]), in.frames() - at));
        const bool sleptBefore = sleeper.getSleepCount() > 0;
        const bool wasAsleep = sleeper.isAsleep();
        sleeper.process(in.left.data() + at, in.right.data() + at, outL.data(), outR.data(), frames);
        reference.processReference(in.left.data() + at, in.right.data() + at, refL.data(), refR.data(),
                                   frames);
        wakes += wasAsleep && !sleeper.isAsleep() ? 1 : 0;
        ASSERT_TRUE(test::sameControls(sleeper.getSmoothed(), reference.getSmoothed())) << "frame " << at;
        for (int32_t i = 0; i < frames; ++i) {
            const auto f = static_cast<std::size_t>(i);
            if (!sleptBefore) {
                ASSERT_TRUE(test::sameBits(outL[f], refL[f]) && test::sameBits(outR[f], refR[f]))
                    << "frame " << at + f << " before the first sleep: " << outL[f] << ", " << outR[f]
                    << " against " << refL[f] << ", " << refR[f];
            } else {
                ASSERT_LE(std::fabs(outL[f] - refL[f]), kOneStep) << "left, frame " << at + f;
                ASSERT_LE(std::fabs(outR[f] - refR[f]), kOneStep) << "right, frame " << at + f;
            }
        }
        at += static_cast<std::size_t>(frames);
    }
    // The session must have put sleeping to work, not just left it alone.
    EXPECT_GE(sleeper.getSleepCount(), 3);
    EXPECT_GE(wakes, 2);
}

TEST(Sleep, LongSessionsStayWithinOneStepOfANeverSleepingEngineOnEveryRenderer) {
    for (const double rate : {44100.0, 48000.0, 96000.0}) {
        for (const SimdLevel level : ReverbEngine::simdLevelsHere()) {
            runSleepSession({rate, level, static_cast<uint32_t>(rate) + static_cast<uint32_t>(level)});
            if (HasFatalFailure()) {
                return;
            }
        }
    }
}

TEST(Sleep, AsleepTheEngineWritesExactZerosAndWakesInTheBlockThatBringsInput) {
    ReverbEngine engine;
    test::prepareSettled(engine, 48000.0, {{kReverbTime, 0.5}});
    const test::Stereo burst = test::noise(4800, 5);
    test::render(engine, burst, 512);
    std::vector<float> zeros(512, 0.0f), outL(512, 1.0f), outR(512, 1.0f);
    int blocks = 0;
    while (!engine.isAsleep() && blocks < 2000) {
        engine.process(zeros.data(), zeros.data(), outL.data(), outR.data(), 512);
        ++blocks;
    }
    ASSERT_TRUE(engine.isAsleep()) << "still awake after " << blocks << " silent blocks";
    EXPECT_EQ(engine.getSleepCount(), 1);

    // Asleep: exact zeros (a signed zero in the input is silence too), and
    // the histories, diffuser and lines hold nothing.
    std::vector<float> negativeZeros(512, -0.0f);
    outL.assign(512, 1.0f);
    outR.assign(512, 1.0f);
    engine.process(negativeZeros.data(), zeros.data(), outL.data(), outR.data(), 512);
    EXPECT_TRUE(engine.isAsleep());
    for (std::size_t i = 0; i < 512; ++i) {
        ASSERT_TRUE(test::sameBits(outL[i], 0.0f) && test::sameBits(outR[i], 0.0f)) << "frame " << i;
    }
    for (int32_t k = 0; k < kNumLines; ++k) {
        const DelayLine& line = engine.getLine(k);
        EXPECT_TRUE(std::all_of(line.data(), line.data() + line.size(), [](float x) { return x == 0.0f; }));
    }
    EXPECT_EQ(engine.memoryOutputBound(), 0.0);

    // One sample at the end of a block wakes the engine in that block.
    std::vector<float> click(512, 0.0f);
    click[511] = 0.5f;
    engine.process(click.data(), zeros.data(), outL.data(), outR.data(), 512);
    EXPECT_FALSE(engine.isAsleep());
    EXPECT_NE(outL[511], 0.0f);
}

/// How a host lays out a block's arrays.
enum class Layout { kSeparate, kInPlace, kOneArray, kCrossed, kOutputsOverlapInputs };

/// The four arrays of one call over a block `in` (left, right), laid out as `layout` says.
struct Arrays {
    std::vector<float> memory;
    const float* inL;
    const float* inR;
    float* outL;
    float* outR;

    Arrays(const std::vector<float>& left, const std::vector<float>& right, Layout layout)
        : memory(left.size() * 5, 7.0f) {
        const std::size_t n = left.size();
        float* a = memory.data();
        std::copy(left.begin(), left.end(), a);
        std::copy(right.begin(), right.end(), a + n);
        inL = a;
        inR = a + n;
        outL = a + 2 * n;
        outR = a + 3 * n;
        switch (layout) {
            case Layout::kSeparate:
                break;
            case Layout::kInPlace:
                outL = a;
                outR = a + n;
                break;
            case Layout::kOneArray:
                inR = a;
                outL = a;
                outR = a;
                break;
            case Layout::kCrossed:
                outL = a + n;
                outR = a;
                break;
            case Layout::kOutputsOverlapInputs:
                // The outputs straddle the end of the left input and the start of the right.
                outL = a + n / 2;
                outR = a + 2 * n + n / 2;
                break;
        }
    }
};

TEST(Sleep, EveryLayoutOfArraysStaysAsleepOnSilenceAndWakesWithTheInputIntact) {
    const std::size_t n = 300;
    const std::vector<float> zeros(n, 0.0f);
    std::vector<float> click(n, 0.0f);
    click[n - 1] = 0.25f;
    for (const SimdLevel level : ReverbEngine::simdLevelsHere()) {
        for (const Layout layout : {Layout::kSeparate, Layout::kInPlace, Layout::kOneArray, Layout::kCrossed,
                                    Layout::kOutputsOverlapInputs}) {
            SCOPED_TRACE(std::string(simdLevelName(level)) + ", layout " +
                         std::to_string(static_cast<int>(layout)));
            // The sleeper, and an engine that never sleeps, cleared when the sleeper fell asleep.
            ReverbEngine sleeper;
            sleeper.setSimdLevel(level);
            ReverbEngine awake;
            awake.setSleepEnabled(false);
            for (ReverbEngine* engine : {&sleeper, &awake}) {
                test::prepareSettled(*engine, 44100.0, {{kReverbTime, 0.2}, {kMasterMix, 80.0}});
                test::render(*engine, test::noise(2000, 3), 500);
            }
            std::vector<float> out(n);
            for (int b = 0; b < 2000 && !sleeper.isAsleep(); ++b) {
                for (ReverbEngine* engine : {&sleeper, &awake}) {
                    engine->process(zeros.data(), zeros.data(), out.data(), out.data(),
                                    static_cast<int32_t>(n));
                }
            }
            ASSERT_TRUE(sleeper.isAsleep());
            awake.reset();

            Arrays quiet(zeros, zeros, layout);
            sleeper.process(quiet.inL, quiet.inR, quiet.outL, quiet.outR, static_cast<int32_t>(n));
            awake.process(zeros.data(), zeros.data(), out.data(), out.data(), static_cast<int32_t>(n));
            EXPECT_TRUE(sleeper.wroteSilence());
            for (std::size_t i = 0; i < n; ++i) {
                ASSERT_EQ(quiet.outL[i], 0.0f) << i;
                ASSERT_EQ(quiet.outR[i], 0.0f) << i;
            }

            // The click in the last frame of the right input (the only input of
            // one array) wakes the engine, which then gives exactly what the
            // cleared never-sleeping one gives.
            const bool oneArray = layout == Layout::kOneArray;
            Arrays woken(oneArray ? click : zeros, click, layout);
            Arrays expected(oneArray ? click : zeros, click, layout);
            sleeper.process(woken.inL, woken.inR, woken.outL, woken.outR, static_cast<int32_t>(n));
            awake.process(expected.inL, expected.inR, expected.outL, expected.outR, static_cast<int32_t>(n));
            EXPECT_FALSE(sleeper.isAsleep());
            EXPECT_FALSE(sleeper.wroteSilence());
            EXPECT_EQ(woken.memory, expected.memory);
        }
    }
}

TEST(Sleep, TurnedOffTheEngineNeverSleepsAndAFreshEngineSleepsAtOnceOnSilence) {
    std::vector<float> zeros(256, 0.0f), out(256);
    ReverbEngine off;
    off.setSleepEnabled(false);
    test::prepareSettled(off, 44100.0, {});
    ReverbEngine fresh;
    test::prepareSettled(fresh, 44100.0, {});
    for (int b = 0; b < 10; ++b) {
        off.process(zeros.data(), zeros.data(), out.data(), out.data(), 256);
        fresh.process(zeros.data(), zeros.data(), out.data(), out.data(), 256);
    }
    EXPECT_FALSE(off.isAsleep());
    EXPECT_EQ(off.getSleepChecks(), 0);
    // Cleared memory holds nothing: one look, and asleep.
    EXPECT_TRUE(fresh.isAsleep());
    EXPECT_EQ(fresh.getSleepChecks(), 1);
}

TEST(Sleep, TheBoundIsInfiniteUntilTheHistoriesAndTheDiffuserAreClear) {
    ReverbEngine engine;
    test::prepareSettled(engine, 48000.0, {{kReverbTime, 0.3}});
    test::render(engine, test::noise(2400, 9), 480);
    EXPECT_TRUE(std::isinf(engine.memoryOutputBound()));
    // Half a second of silence: the one-second histories still hold the burst.
    const test::Stereo silence(24000);
    test::render(engine, silence, 480);
    EXPECT_TRUE(std::isinf(engine.memoryOutputBound()));
    EXPECT_FALSE(engine.isAsleep());
}

}  // namespace
}  // namespace solenne
}  // namespace quorelle
