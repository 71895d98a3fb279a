// The signal paths measured on audio: early reflections, onset of the late
// sound, the diffuser, dry mix and levels, buffer aliasing, block splitting
// and non-finite input.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

#include "EngineTestSupport.h"

namespace quorelle {
namespace solenne {
namespace {

using test::Stereo;

// Checks the engine's audio against outputs that are either worked out by hand or rendered by a
// second engine. The first tests isolate one path through the mix settings, feed an impulse or
// noise and look at exact frames and gains. The later ones prepare two engines alike, change only
// the buffers, the block sizes or two input samples, and compare the results bit by bit. Controls
// are settled before each render, so that a difference comes from what the test varies and not
// from a parameter still moving.
Stereo impulse(std::size_t frames, bool left, bool right) {
    Stereo s(frames);
    s.left[0] = left ? 1.0f : 0.0f;
    s.right[0] = right ? 1.0f : 0.0f;
    return s;
}

TEST(EarlyReflections, ImpulseAppearsAtEveryTapOnItsOwnSideOnly) {
    ReverbEngine engine;
    test::prepareSettled(engine, 44100.0, {{kEarlyLate, 100.0}, {kMasterMix, 100.0}, {kErSpread, 0.0}});
    const Stereo out = test::render(engine, impulse(6000, true, false), 512);

    // Marks the frames where a reflection is due, so that the second loop can demand silence in
    // the others.
    std::vector<bool> isTap(out.frames(), false);
    for (int32_t tap : kErTapTimes) {
        // Tap times count from 1: a tap of 1 would sound in the impulse's own frame 0, and a tap
        // of 500 lands on frame 499.
        const auto frame = static_cast<std::size_t>(tap - 1);
        isTap[frame] = true;
        EXPECT_NEAR(out.left[frame], 0.25f, 1e-6f) << "frame " << frame;
    }
    for (std::size_t i = 0; i < out.frames(); ++i) {
        if (!isTap[i]) {
            ASSERT_LT(std::fabs(out.left[i]), 1e-6f) << "frame " << i;
        }
        // Checked at tap frames too: with the spread at 0, an impulse on the left must put nothing
        // on the right.
        ASSERT_LT(std::fabs(out.right[i]), 1e-6f) << "frame " << i;
    }
}

struct OnsetCase {
    double rate;
    double room;
    double diffusion;
    bool leftInput;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// OnsetCase; without it a failing case is printed as raw bytes.
void PrintTo(const OnsetCase& c, std::ostream* os) {
    *os << c.rate << " Hz, room " << c.room << ", diffusion " << c.diffusion << " %, "
        << (c.leftInput ? "left" : "right") << " input";
}

class LateOnset : public ::testing::TestWithParam<OnsetCase> {};

// Only the late path is heard; dry and early leak only at float's residue.
TEST_P(LateOnset, EachSideStartsAfterPreDelayDiffuserAndItsShortestLine) {
    const OnsetCase& c = GetParam();
    ReverbEngine engine;
    test::prepareSettled(engine, c.rate,
                         {{kEarlyLate, 0.0},
                          {kMasterMix, 100.0},
                          {kRoomSize, c.room},
                          {kDiffusion, c.diffusion},
                          {kPreDelay, 10.0}});
    const std::size_t frames = 40000;
    const Stereo out = test::render(engine, impulse(frames, c.leftInput, !c.leftInput), 1024);

    // Read after the render, so these are the delays in samples that the engine used for this rate
    // and room.
    const BlockValues& b = engine.getBlockValues();
    // With diffusion the allpass stages pass part of the input at once; with
    // none they are a pure delay of all six stages together.
    int64_t diffuserLatency = 0;
    if (c.diffusion == 0.0) {
        for (int32_t d : b.diffuserDelay) {
            diffuserLatency += d;
        }
    }
    const int64_t leftOnset = b.preDelaySamples + diffuserLatency + b.lineDelay[0];
    const int64_t rightOnset = b.preDelaySamples + diffuserLatency + b.lineDelay[8];

    // Frame 0 holds the dry residue of a mix that stops just short of 1.
    EXPECT_EQ(test::firstAbove(out.left, 1e-30f, 1), leftOnset);
    EXPECT_EQ(test::firstAbove(out.right, 1e-30f, 1), rightOnset);
    // Stricter than the onset search: 1e-40 is below the smallest normal float, so even a trace
    // too weak for the 1e-30 threshold fails here.
    EXPECT_LT(test::peakIn(out.left, 1, static_cast<std::size_t>(leftOnset)), 1e-40f);
    EXPECT_LT(test::peakIn(out.right, 1, static_cast<std::size_t>(rightOnset)), 1e-40f);
    // Guards against both sides carrying the same signal, which matching onsets alone would not
    // reveal.
    EXPECT_NE(out.left, out.right);
}

// Both branches of the diffuser latency run, each with a left and a right input: four cases have
// diffusion and two have none.
INSTANTIATE_TEST_SUITE_P(
    Rooms, LateOnset,
    ::testing::Values(OnsetCase{44100.0, 0.0, 75.0, true}, OnsetCase{44100.0, 3.0, 100.0, false},
                      OnsetCase{48000.0, 9.0, 30.0, true}, OnsetCase{96000.0, 5.0, 75.0, false},
                      // At zero diffusion the diffuser is a pure delay (2338 at 44.1 kHz).
                      OnsetCase{44100.0, 3.0, 0.0, true}, OnsetCase{48000.0, 7.0, 0.0, false}));

TEST(DryPath, MixAtZeroPassesInputScaledByOutputLevelsWhileTheTailBuilds) {
    ReverbEngine engine;
    // The levels are in decibels: 10^(6/20) = 1.9952623 and 10^(-6/20) = 0.50118723, the factors
    // expected below.
    test::prepareSettled(engine, 44100.0, {{kMasterMix, 0.0}, {kOutputLevelL, 6.0}, {kOutputLevelR, -6.0}});
    const Stereo in = test::noise(8192, 21);
    const Stereo out = test::render(engine, in, 256);
    for (std::size_t i = 0; i < in.frames(); ++i) {
        ASSERT_NEAR(out.left[i], 1.9952623f * in.left[i], 1e-6f) << "frame " << i;
        ASSERT_NEAR(out.right[i], 0.50118723f * in.right[i], 1e-6f) << "frame " << i;
    }

    // The reverberator kept running: raising the mix reveals its tail.
    engine.setParameter(kMasterMix, 100.0);
    // The new mix has to be reached before the render, or the tail would be measured while still
    // partly faded out.
    test::settle(engine);
    // The input is silent, so whatever is heard comes out of the engine's memory of the earlier
    // noise.
    const Stereo tail = test::render(engine, Stereo(2048), 256);
    EXPECT_GT(test::peakIn(tail.left, 0, 2048), 1e-3f);
    EXPECT_GT(test::peakIn(tail.right, 0, 2048), 1e-3f);
}

/// An engine with the table defaults, controls settled, for aliasing checks.
class AliasedBuffers : public ::testing::Test {
protected:
    // Both engines get the same preparation and later the same block length, which leaves the
    // buffer layout as the only difference.
    void SetUp() override {
        test::prepareSettled(reference, 48000.0, {});
        test::prepareSettled(aliased, 48000.0, {});
    }
    ReverbEngine reference;
    ReverbEngine aliased;
    const Stereo input = test::noise(6000, 99);
};

TEST_F(AliasedBuffers, InPlaceProcessingEqualsSeparateBuffers) {
    const Stereo expected = test::render(reference, input, 600);
    // Works on a copy, because processing in place overwrites the input that the reference
    // rendered from.
    Stereo buffer = input;
    for (int32_t start = 0; start < 6000; start += 600) {
        // Each output pointer equals the input pointer of its side, so a sample must be read
        // before its result is stored.
        aliased.process(buffer.left.data() + start, buffer.right.data() + start, buffer.left.data() + start,
                        buffer.right.data() + start, 600);
    }
    for (std::size_t i = 0; i < input.frames(); ++i) {
        ASSERT_TRUE(test::sameBits(buffer.left[i], expected.left[i])) << "frame " << i;
        ASSERT_TRUE(test::sameBits(buffer.right[i], expected.right[i])) << "frame " << i;
    }
}

TEST_F(AliasedBuffers, OneArrayForAllFourEndsWithTheRightChannelOfAMonoInput) {
    Stereo mono = input;
    // One array can hold only one input, so the reference must hear the left channel on both sides
    // to be comparable.
    mono.right = mono.left;
    const Stereo expected = test::render(reference, mono, 600);
    std::vector<float> buffer = input.left;
    for (int32_t start = 0; start < 6000; start += 600) {
        float* p = buffer.data() + start;
        // Both inputs of a frame must be read before either output is written, and the right
        // output must be written last, since it is the one expected to remain.
        aliased.process(p, p, p, p, 600);
    }
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        ASSERT_TRUE(test::sameBits(buffer[i], expected.right[i])) << "frame " << i;
    }
}

TEST(BlockSplitting, OnceControlsSettleTheOutputIsTheSameForAnyBlockSizes) {
    ReverbEngine whole;
    ReverbEngine pieces;
    test::prepareSettled(whole, 44100.0, {{kRoomSize, 2.0}, {kPreDelay, 3.0}});
    test::prepareSettled(pieces, 44100.0, {{kRoomSize, 2.0}, {kPreDelay, 3.0}});
    const Stereo in = test::noise(20000, 5);
    // The reference takes all 20000 frames in a single call, so it has no inner block boundaries.
    const Stereo expected = test::render(whole, in, 20000);

    std::mt19937 rng(17);
    // Zero is in the range on purpose: an empty block must leave the engine's state as it was.
    std::uniform_int_distribution<int32_t> blockSize(0, 700);
    Stereo out(in.frames());
    for (int32_t start = 0; start < 20000;) {
        // The last block is cut to what remains: at frame 19900 a draw of 350 becomes 100. A draw
        // of 0 advances nothing and the loop simply draws again.
        const int32_t n = std::min(blockSize(rng), 20000 - start);
        pieces.process(in.left.data() + start, in.right.data() + start, out.left.data() + start,
                       out.right.data() + start, n);
        start += n;
    }
    for (std::size_t i = 0; i < in.frames(); ++i) {
        ASSERT_TRUE(test::sameBits(out.left[i], expected.left[i])) << "frame " << i;
        ASSERT_TRUE(test::sameBits(out.right[i], expected.right[i])) << "frame " << i;
    }
}

class NonFiniteInput : public ::testing::TestWithParam<float> {};

// A non-finite sample is heard once in the dry path; the reverberator's
// memory receives 0 in its place, so the tail stays as after a silent sample.
TEST_P(NonFiniteInput, OnlyItsOwnFrameDiffersFromASilentSample) {
    const std::size_t frames = 30000;
    const std::size_t badFrame = 1234;
    Stereo withZero = test::noise(frames, 8);
    withZero.left[badFrame] = 0.0f;
    // The right channel's bad sample comes one frame later, so at each of the two frames the other
    // channel is finite and must still match exactly.
    withZero.right[badFrame + 1] = 0.0f;
    // Copied after the zeros are in place, so the two signals differ in just these two samples.
    Stereo withBad = withZero;
    withBad.left[badFrame] = GetParam();
    withBad.right[badFrame + 1] = GetParam();

    ReverbEngine a;
    ReverbEngine b;
    // A long reverb time keeps the tail strong, so a bad value that got into the memory would show
    // in the many frames that follow.
    test::prepareSettled(a, 44100.0, {{kReverbTime, 5.0}});
    test::prepareSettled(b, 44100.0, {{kReverbTime, 5.0}});
    const Stereo expected = test::render(a, withZero, 512);
    const Stereo out = test::render(b, withBad, 512);

    for (std::size_t i = 0; i < frames; ++i) {
        if (i == badFrame) {
            // Only non-finiteness is required, not a particular value, because gains and sums may
            // turn one non-finite value into another.
            EXPECT_FALSE(std::isfinite(out.left[i]));
        } else {
            ASSERT_TRUE(test::sameBits(out.left[i], expected.left[i])) << "frame " << i;
        }
        if (i == badFrame + 1) {
            EXPECT_FALSE(std::isfinite(out.right[i]));
        } else {
            ASSERT_TRUE(test::sameBits(out.right[i], expected.right[i])) << "frame " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Values, NonFiniteInput,
                         ::testing::Values(std::numeric_limits<float>::quiet_NaN(),
                                           std::numeric_limits<float>::infinity(),
                                           -std::numeric_limits<float>::infinity()));

}  // namespace
}  // namespace solenne
}  // namespace quorelle
