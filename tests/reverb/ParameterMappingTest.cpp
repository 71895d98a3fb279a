// How stored parameter values become the values a block runs with: room
// models, decay gains, tap delays, damping, pre-delay, clamps and smoothing;
// and the tail they give.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "EngineTestSupport.h"

namespace quorelle {
namespace solenne {
namespace {

/// An engine prepared at `rate` that has run one empty block with `settings`.
class MappedEngine {
public:
    // Settings not named keep whatever a new engine holds, since the table defaults are not
    // applied here. The empty block is needed because setParameter alone leaves the derived values
    // as they were; with a frame count of zero there are no samples to read, so null channels will
    // do.
    MappedEngine(double rate, std::initializer_list<test::Setting> settings) {
        engine.prepare(rate, 512);
        for (const test::Setting& s : settings) {
            engine.setParameter(s.first, s.second);
        }
        engine.process(nullptr, nullptr, nullptr, nullptr, 0);
    }
    const BlockValues& block() const { return engine.getBlockValues(); }

    // Public and not const, so a test can change a parameter and run a further block after
    // construction.
    ReverbEngine engine;
};

// Expected lengths are written out rather than calculated, so the tests do not lean on the
// interpolation they check.
const LineLengths kRoom3 = {1715, 1955, 2071, 2398, 2576, 2839, 3251, 3592,
                            4017, 4333, 4600, 4898, 5209, 6018, 6020, 6718};
const LineLengths kRoom5 = {2345, 2612, 2763, 3153, 3383, 3651, 4183, 4517,
                            4941, 5352, 5672, 6105, 6561, 7528, 7631, 8683};

// Rooms 0, 4 and 9 must return their own tables unchanged. Room 3 lies three quarters of the way
// from 0 to 4 and room 5 a fifth of the way from 4 to 9, so both segments are covered.
TEST(RoomModel, InterpolatesLineLengthsWithHalvesRoundedUp) {
    EXPECT_EQ(roomNominalLengths(0), kRoomLengths0);
    EXPECT_EQ(roomNominalLengths(3), kRoom3);
    EXPECT_EQ(roomNominalLengths(4), kRoomLengths4);
    EXPECT_EQ(roomNominalLengths(5), kRoom5);
    EXPECT_EQ(roomNominalLengths(9), kRoomLengths9);
}

TEST(RoomModel, LineDelaysScaleWithTheRateAndDoubleAt88k) {
    for (int32_t room : {3, 5}) {
        const LineLengths nominal = room == 3 ? kRoom3 : kRoom5;
        const MappedEngine at44(44100.0, {{kRoomSize, static_cast<double>(room)}});
        const MappedEngine at88(88200.0, {{kRoomSize, static_cast<double>(room)}});
        for (std::size_t k = 0; k < nominal.size(); ++k) {
            EXPECT_EQ(at44.block().lineDelay[k], nominal[k]) << "room " << room << " line " << k;
            EXPECT_EQ(at88.block().lineDelay[k], 2 * nominal[k]) << "room " << room << " line " << k;
        }
    }
    // No settings are given, so this also pins the engine's initial room to 3: 2 * 1715 = 3430.
    EXPECT_EQ(MappedEngine(88200.0, {}).block().lineDelay[0], 3430);

    const MappedEngine at48(48000.0, {});
    const std::array<int32_t, kNumDiffusers> stages48 = {162, 242, 334, 436, 606, 762};
    EXPECT_EQ(at48.block().diffuserDelay, stages48);
}

// Clamping happens when the block values are worked out, not when the parameter is stored. Lines,
// taps and decay gains must therefore match those of the highest valid room and spread.
TEST(RoomModel, OutOfRangeRoomAndSpreadAreClampedWhereUsed) {
    const MappedEngine big(44100.0, {{kRoomSize, 12.0}, {kErSpread, 11.0}});
    const MappedEngine top(44100.0, {{kRoomSize, 9.0}, {kErSpread, 10.0}});
    EXPECT_EQ(big.block().lineDelay, top.block().lineDelay);
    EXPECT_EQ(big.engine.getErTaps(), top.engine.getErTaps());
    EXPECT_EQ(big.engine.getDecayGains(), top.engine.getDecayGains());
    EXPECT_EQ(big.engine.getRoomUsed(), 9.0);
    EXPECT_EQ(big.engine.getSpreadUsed(), 10);
    // The stored parameter keeps the 12 it was given, while the room used is 9.
    EXPECT_EQ(big.engine.getParams().roomSize, 12);

    const MappedEngine negative(44100.0, {{kRoomSize, -3.0}});
    EXPECT_EQ(negative.block().lineDelay, kRoomLengths0);
    EXPECT_EQ(negative.engine.getRoomUsed(), 0.0);
}

TEST(DecayGains, LoseSixtyDecibelsPerReverbTimeWithFloorAndCap) {
    const MappedEngine room3(44100.0, {{kRoomSize, 3.0}, {kReverbTime, 1.5}});
    EXPECT_NEAR(room3.engine.getDecayGains()[0], 0.836031f, 1e-6f);
    EXPECT_NEAR(room3.engine.getDecayGains()[15], 0.495825f, 1e-6f);

    // The reverb time is floored at 0.05 s ...
    const MappedEngine tiny(44100.0, {{kReverbTime, 0.01}});
    const MappedEngine floor(44100.0, {{kReverbTime, 0.05}});
    EXPECT_EQ(tiny.engine.getDecayGains(), floor.engine.getDecayGains());
    // Even at the floor a line keeps some feedback: 1715 samples against 0.05 s gives about
    // 0.0046.
    EXPECT_GT(floor.engine.getDecayGains()[0], 0.0f);

    // ... and the gain capped at 0.9995 (only reachable beyond the table's range).
    const MappedEngine endless(44100.0, {{kRoomSize, 0.0}, {kReverbTime, 1000.0}});
    // At 1000 s and 44.1 kHz, lines shorter than about 3193 samples would exceed 0.9995 and are
    // capped. The longest line of room 0, 4817 samples, gives about 0.99925 and stays below the
    // cap.
    EXPECT_EQ(endless.engine.getDecayGains()[0], 0.9995f);
    EXPECT_LT(endless.engine.getDecayGains()[15], 0.9995f);
}

TEST(DecayGains, ARateChangeKeepsTheDecayPerSecond) {
    const MappedEngine at44(44100.0, {{kRoomSize, 6.0}, {kReverbTime, 2.0}});
    const MappedEngine at96(96000.0, {{kRoomSize, 6.0}, {kReverbTime, 2.0}});
    for (std::size_t k = 0; k < kNumLines; ++k) {
        // The tolerance is tight enough to tell how the gains are derived: a delay off by half a
        // sample at 96 kHz would shift a gain by roughly 1e-5. Gains must follow the unrounded
        // delay in seconds, not the whole-sample line delay.
        EXPECT_NEAR(at44.engine.getDecayGains()[k], at96.engine.getDecayGains()[k], 1e-6f);
    }
}

TEST(DecayGains, ReverbTimeChangeRecomputesGainsAtTheNextBlockAndKeepsTaps) {
    MappedEngine m(44100.0, {{kReverbTime, 1.0}});
    // These are copies, so they still hold the old values after the next block has recomputed the
    // engine's own.
    const auto gains = m.engine.getDecayGains();
    const auto taps = m.engine.getErTaps();

    m.engine.setParameter(kReverbTime, 4.0);
    EXPECT_EQ(m.engine.getDecayGains(), gains);  // not before the block
    m.engine.process(nullptr, nullptr, nullptr, nullptr, 0);

    EXPECT_EQ(m.engine.getRoomUsed(), 3.0);
    EXPECT_EQ(m.engine.getErTaps(), taps);
    for (std::size_t k = 0; k < kNumLines; ++k) {
        EXPECT_GT(m.engine.getDecayGains()[k], gains[k]) << "line " << k;
    }
}

struct TapCase {
    double spread;
    std::array<int32_t, kNumErTaps> taps;
};

class TapTable : public ::testing::TestWithParam<TapCase> {};

// Taps keep their table order, which is not ascending, so the whole array is compared position by
// position.
TEST_P(TapTable, SpreadScalesTapsAboutTheirMeanAndHoldsEarlyOnesAtOne) {
    const MappedEngine m(44100.0, {{kErSpread, GetParam().spread}});
    EXPECT_EQ(m.engine.getErTaps(), GetParam().taps);
}

// The taps centre on about 2947 samples. The last tap lies 486 beyond that at spread 1, 972 at
// spread 4 and 1943 at spread 10, so the offsets grow evenly with the spread. Spread 0 does not
// continue that line: its offset is 1700, between those of 4 and 10. At spread 10 the first tap
// would fall near -422 and is held at 1.
INSTANTIATE_TEST_SUITE_P(Spreads, TapTable,
                         ::testing::Values(TapCase{0.0,
                                                   {1, 501, 1687, 1489, 2385, 2085, 2646, 3171, 3687, 3733,
                                                    4094, 3995, 4257, 4343, 4434, 4647}},
                                           TapCase{1.0,
                                                   {2105, 2248, 2587, 2531, 2787, 2701, 2861, 3011, 3159,
                                                    3172, 3275, 3247, 3321, 3346, 3372, 3433}},
                                           TapCase{4.0,
                                                   {1264, 1549, 2227, 2114, 2626, 2455, 2775, 3075, 3370,
                                                    3396, 3603, 3546, 3696, 3745, 3797, 3919}},
                                           TapCase{10.0,
                                                   {1, 152, 1507, 1281, 2305, 1962, 2603, 3203, 3793, 3845,
                                                    4258, 4145, 4444, 4542, 4646, 4890}}));

TEST(ParameterMapping, DampingTargetFollowsBrightnessWithinItsLimits) {
    struct Case {
        double brightness;
        float target;
    };
    // The target is exp(-2 * pi * brightness / rate), so 10000 Hz gives exp(-1.42476) = 0.240567.
    // Brightness is limited to 20 Hz below and 0.45 of the rate above, 19845 Hz here, which is why
    // 30000 and 19845 share a target, as do 5 and 20.
    const Case cases[] = {{10000.0, 0.240567f},
                          {30000.0, 0.059165f},
                          {19845.0, 0.059165f},
                          {5.0, 0.997155f},
                          {20.0, 0.997155f}};
    for (const Case& c : cases) {
        const MappedEngine m(44100.0, {{kBrightness, c.brightness}});
        EXPECT_NEAR(m.block().dampingTarget, c.target, 1e-6f) << c.brightness << " Hz";
    }
}

TEST(ParameterMapping, PreDelayRoundsToSamplesWithinItsLimits) {
    struct Case {
        double rate;
        double ms;
        int32_t samples;
    };
    // Halves round up: 25 ms at 44.1 kHz is 1102.5 samples, giving 1103. The result is at least
    // one sample, even for 0.4 ms at 1 kHz, and at most one second at whichever rate is in use.
    const Case cases[] = {{44100.0, 25.0, 1103},    {44100.0, 0.0, 1},        {44100.0, -20.0, 1},
                          {44100.0, 1000.0, 44100}, {44100.0, 5000.0, 44100}, {48000.0, 25.0, 1200},
                          {96000.0, 1000.0, 96000}, {1000.0, 0.4, 1}};
    for (const Case& c : cases) {
        const MappedEngine m(c.rate, {{kPreDelay, c.ms}});
        EXPECT_EQ(m.block().preDelaySamples, c.samples) << c.ms << " ms at " << c.rate;
    }
}

// Pre-delay, plus the diffuser (2338 samples at 44.1 kHz) and the room's
// longest line, plus twice the reverb time, each rounded up at the rate asked
// for and each value limited as a block limits it. Asked of an engine never
// prepared, which makes the rate argument the only one that counts.
TEST(ParameterMapping, TailCoversPreDelayPathAndTwiceTheReverbTimeWithinTheBlockLimits) {
    // Diffuser and line are added before scaling and rounding: for room 9, (2338 + 14011) * 48000
    // / 44100 = 17794.8, giving 17795, where rounding each part up would give 17796. Unlike a
    // block's pre-delay, a pre-delay of zero adds nothing here, not one sample.
    struct Case {
        const char* what;
        double rate;
        double preDelayMs;
        double reverbTime;
        double room;
        int64_t samples;
    };
    // At 48 kHz the path through room 0 (longest line 4817) rounds up to 7788
    // samples, through room 9 (longest line 14011) to 17795.
    const Case cases[] = {
        {"room 3 at 44.1 kHz", 44100.0, 250.0, 1.5, 3.0, 11025 + 132300 + 2338 + 6718},
        {"no pre-delay, room 0", 48000.0, 0.0, 0.5, 0.0, 48000 + 7788},
        {"negative pre-delay counts as none", 48000.0, -20.0, 0.5, 0.0, 48000 + 7788},
        {"pre-delay limited to a second", 48000.0, 5000.0, 0.5, 0.0, 48000 + 48000 + 7788},
        {"reverb time at least 0.05 s", 48000.0, 0.0, 0.01, 0.0, 4800 + 7788},
        {"room beyond the last is the last", 48000.0, 0.0, 0.5, 12.0, 48000 + 17795},
        {"room 8.5 rounds up to the last", 48000.0, 0.0, 0.5, 8.5, 48000 + 17795},
        {"negative room is the first", 48000.0, 0.0, 0.5, -3.0, 48000 + 7788},
    };
    for (const Case& c : cases) {
        ReverbEngine engine;
        engine.setParameter(kPreDelay, c.preDelayMs);
        engine.setParameter(kReverbTime, c.reverbTime);
        engine.setParameter(kRoomSize, c.room);
        EXPECT_EQ(engine.tailSamples(c.rate), c.samples) << c.what;
    }
}

// Gain is 10^(dB / 20), so 6 dB gives 1.995262, above unity, and -40 dB gives 0.01. The targets
// are read, not the smoothed gains.
TEST(ParameterMapping, OutputLevelsBecomeLinearGainsUnclamped) {
    const MappedEngine m(44100.0, {{kOutputLevelL, 6.0}, {kOutputLevelR, -40.0}});
    EXPECT_NEAR(m.block().gainTargetL, 1.995262f, 1e-6f);
    EXPECT_NEAR(m.block().gainTargetR, 0.01f, 1e-8f);
}

// A freshly prepared engine has no sound to glide from: its first block starts
// every smoothed control at its target. From then on every block, even an
// empty one, moves 5 % of the remaining way.
TEST(Smoothing, FirstBlockAfterPrepareStartsAtTheTargetsThenFivePercentPerBlock) {
    ReverbEngine engine;
    engine.prepare(44100.0, 512);
    test::applySettings(engine, {{kMasterMix, 100.0}, {kDiffusion, 0.0}, {kEarlyLate, 50.0}});
    const float in[4] = {};
    float out[4] = {};
    // Both outputs share one array, which is fine here because only the controls are examined, not
    // the samples.
    engine.process(in, in, out, out, 4);
    SmoothedControls s = engine.getSmoothed();
    EXPECT_EQ(s.mix, 1.0f);
    EXPECT_EQ(s.diffusion, 0.0f);
    EXPECT_EQ(s.earlyLate, 0.5f);
    EXPECT_EQ(s.damping, engine.getBlockValues().dampingTarget);
    EXPECT_EQ(s.gainL, 1.0f);

    // applySettings first restores the table defaults, so the early/late value has to be repeated
    // to stay at 50.
    test::applySettings(engine, {{kMasterMix, 50.0}, {kDiffusion, 100.0}, {kEarlyLate, 50.0}});
    // The four calls pass 0, -5, 4 and 0 frames, and each must count as exactly one smoothing
    // step. That leaves 0.95^4 = 0.8145 of the distance: mix falls from 1 to about 0.9073 and
    // diffusion rises from 0 to about 0.1855.
    engine.process(in, in, out, out, 0);
    engine.process(in, in, out, out, -5);
    engine.process(in, in, out, out, 4);
    engine.process(nullptr, nullptr, nullptr, nullptr, 0);
    s = engine.getSmoothed();
    const double remaining = std::pow(0.95, 4);
    EXPECT_NEAR(s.mix, 0.5 + 0.5 * remaining, 1e-6);
    EXPECT_NEAR(s.diffusion, 1.0 - remaining, 1e-6);
    EXPECT_EQ(s.earlyLate, 0.5f);
    EXPECT_EQ(engine.getBlockValues().oneMinusEarlyLate, 0.5f);

    // Activation (reset) keeps gliding; only a new prepare starts afresh.
    test::applySettings(engine, {{kMasterMix, 0.0}});
    engine.reset();
    engine.process(in, in, out, out, 4);
    // One step from about 0.9073 towards 0 leaves about 0.862. Had the reset restarted the
    // smoothing, mix would already be exactly 0, as it is after the prepare below.
    EXPECT_GT(engine.getSmoothed().mix, 0.0f);
    engine.prepare(48000.0, 512);
    engine.process(in, in, out, out, 4);
    EXPECT_EQ(engine.getSmoothed().mix, 0.0f);
}

TEST(Smoothing, FloatStepsStopJustShortOfOneAndOfZero) {
    ReverbEngine engine;
    engine.prepare(44100.0, 512);
    test::applySettings(engine, {{kMasterMix, 50.0}, {kEarlyLate, 50.0}, {kDiffusion, 100.0}});
    // This block uses up the jump to target that follows a prepare. Without it, the next settings
    // would be reached at once and nothing would glide.
    engine.process(nullptr, nullptr, nullptr, nullptr, 0);
    test::applySettings(engine, {{kMasterMix, 100.0}, {kEarlyLate, 0.0}, {kDiffusion, 0.0}});
    // settle returns -1 when the controls are still moving after 20000 blocks, so this stops the
    // test before it reads unsettled values.
    ASSERT_GT(test::settle(engine), 0);

    const SmoothedControls s = engine.getSmoothed();
    // The gap left is about 6e-7, and 5 % of it is about 3e-8, half the spacing of floats just
    // below one. The step is then lost in rounding.
    EXPECT_EQ(s.mix, 0.99999940f);
    // The engine runs with denormal numbers flushed to zero: a step of 5 %
    // that falls below the smallest normal number is zero, so the controls
    // stop at the first value under twenty times that number.
    const float smallest = std::numeric_limits<float>::min();
    for (const float stuck : {s.earlyLate, s.diffusion}) {
        EXPECT_GE(stuck, smallest);
        EXPECT_LT(stuck * 0.05f, smallest);
    }
    // The remaining early/late value, below about 2.4e-37, is far too small to change 1.0f when
    // subtracted, so the complement is exact although the control never reaches zero.
    EXPECT_EQ(engine.getBlockValues().oneMinusEarlyLate, 1.0f);
    EXPECT_EQ(s.gainL, 1.0f);
}

TEST(Smoothing, ReachesAStableValueForEveryTableDefault) {
    ReverbEngine engine;
    engine.prepare(48000.0, 512);
    // These start values lie well away from the defaults of 0.6, 0.4 and 0.75, so all three
    // controls have a real distance to travel.
    test::applySettings(engine, {{kMasterMix, 0.0}, {kEarlyLate, 100.0}, {kDiffusion, 0.0}});
    engine.process(nullptr, nullptr, nullptr, nullptr, 0);
    test::applySettings(engine, {});
    const int blocks = test::settle(engine);
    // After 58 blocks about 5 % of the distance is still left (0.95^58 = 0.051), so stopping by
    // then would mean steps that are too large. Float resolution ends the glide after roughly 300
    // blocks, well under the upper bound.
    EXPECT_GT(blocks, 58);
    EXPECT_LT(blocks, 1000);
    const SmoothedControls s = engine.getSmoothed();
    EXPECT_NEAR(s.mix, 0.6f, 1e-6f);
    EXPECT_NEAR(s.earlyLate, 0.4f, 1e-6f);
    EXPECT_NEAR(s.diffusion, 0.75f, 1e-6f);
}

// --- Values kept from block to block ------------------------------------------

bool sameBlockValues(const BlockValues& a, const BlockValues& b) {
    // Floats are compared by their bits because == would call two identical NaN targets different
    // and would treat 0.0 and -0.0 as equal.
    return a.lineDelay == b.lineDelay && a.diffuserDelay == b.diffuserDelay &&
           a.preDelaySamples == b.preDelaySamples && test::sameBits(a.dampingTarget, b.dampingTarget) &&
           test::sameBits(a.gainTargetL, b.gainTargetL) && test::sameBits(a.gainTargetR, b.gainTargetR);
}

TEST(BlockValues, KeptValuesMatchValuesComputedAfresh) {
    // One engine runs through every step, keeping what it can from block to
    // block; after each step a new engine given the same calls computes its
    // block values from nothing.
    struct Step {
        uint32_t id;  ///< a parameter, or kNumParams for a new sample rate
        double value;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The steps aim at comparisons that decide whether a kept value is still good. NaN never
    // equals itself, -0.0 equals 0.0, and 3000 Hz returns after a NaN. Out-of-range values move
    // the input while the limited result may stay put, and 22050 Hz is prepared twice, with a
    // brightness change before and none between the rate and its own repeat.
    const Step steps[] = {
        {kBrightness, 3000.0},  {kBrightness, nan},    {kBrightness, 3000.0},  {kBrightness, 1e9},
        {kOutputLevelL, -6.0},  {kOutputLevelL, -0.0}, {kOutputLevelL, 0.0},   {kOutputLevelR, 12.0},
        {kOutputLevelR, nan},   {kPreDelay, 250.0},    {kPreDelay, -0.0},      {kPreDelay, 5000.0},
        {kRoomSize, 9.0},       {kRoomSize, 42.0},     {kRoomSize, 0.0},       {kErSpread, 3.0},
        {kReverbTime, 7.0},     {kNumParams, 96000.0}, {kPreDelay, 1000.0},    {kNumParams, 22050.0},
        {kBrightness, 20000.0}, {kNumParams, 22050.0}, {kOutputLevelL, 1e300}, {kNumParams, 44100.0},
    };
    double rate = 48000.0;
    ReverbEngine kept;
    kept.prepare(rate, 512);
    std::vector<Step> calls;
    for (const Step& step : steps) {
        if (step.id == kNumParams) {
            rate = step.value;
            kept.prepare(rate, 512);
        } else {
            kept.setParameter(step.id, step.value);
            // Rate changes are left out of the list because the new engine is prepared directly at
            // the current rate.
            calls.push_back(step);
        }
        kept.process(nullptr, nullptr, nullptr, nullptr, 0);

        ReverbEngine fresh;
        fresh.prepare(rate, 512);
        // The whole history is replayed in order, not just the latest value of each parameter, so
        // the stored values come about in the same way in both engines.
        for (const Step& call : calls) {
            fresh.setParameter(call.id, call.value);
        }
        fresh.process(nullptr, nullptr, nullptr, nullptr, 0);
        EXPECT_TRUE(sameBlockValues(kept.getBlockValues(), fresh.getBlockValues()))
            << "after setting " << step.id << " to " << step.value << " at " << rate << " Hz";
    }
}

}  // namespace
}  // namespace solenne
}  // namespace quorelle
