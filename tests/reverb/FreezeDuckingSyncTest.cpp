// Freeze, ducking and the pre-delay in time with the song, measured on the
// sound: a frozen tail holds its level and takes no new input, switching
// makes no click and a release decays with the set time; ducking lowers the
// wet sound under a loud input and lets it come back; a synced pre-delay is
// the note length at the tempo. (Random sessions of every parameter against
// the per-frame path and a never-sleeping engine are in
// FastPathEquivalenceTest.cpp and SleepTest.cpp.)

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "EngineTestSupport.h"
#include "analysis/DecayAnalysis.h"

namespace quorelle {
namespace solenne {
namespace {

using test::Stereo;

constexpr double kRate = 48000.0;

std::size_t frames(double seconds) { return static_cast<std::size_t>(seconds * kRate); }

/// Root mean square of both sides over [from, to), in dB.
double levelDb(const Stereo& s, std::size_t from, std::size_t to) {
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i)
        sum += static_cast<double>(s.left[i]) * s.left[i] + static_cast<double>(s.right[i]) * s.right[i];
    return 10.0 * std::log10(sum / (2.0 * static_cast<double>(to - from)) + 1e-300);
}

/// The largest step from one sample to the next on either side within [from, to).
float largestStep(const Stereo& s, std::size_t from, std::size_t to) {
    float largest = 0.0f;
    for (std::size_t i = from + 1; i < to; ++i) {
        largest = std::max(largest, std::fabs(s.left[i] - s.left[i - 1]));
        largest = std::max(largest, std::fabs(s.right[i] - s.right[i - 1]));
    }
    return largest;
}

/// Renders `in` in blocks of `block` frames, setting parameter `id` to
/// `value` at the first block at or after frame `at` of each change.
struct Change {
    std::size_t at;
    ParamId id;
    double value;
};
Stereo renderWithChanges(ReverbEngine& engine, const Stereo& in, const std::vector<Change>& changes,
                         int32_t block = 256) {
    Stereo out(in.frames());
    std::size_t next = 0;
    for (std::size_t at = 0; at < in.frames(); at += static_cast<std::size_t>(block)) {
        while (next < changes.size() && changes[next].at <= at) {
            engine.setParameter(changes[next].id, changes[next].value);
            ++next;
        }
        const auto n =
            static_cast<int32_t>(std::min<std::size_t>(static_cast<std::size_t>(block), in.frames() - at));
        engine.process(in.left.data() + at, in.right.data() + at, out.left.data() + at, out.right.data() + at,
                       n);
    }
    return out;
}

/// A fresh engine with the wet sound alone, a long decay and the room given.
void prepareWet(ReverbEngine& engine, std::initializer_list<test::Setting> more = {}) {
    engine.prepare(kRate, 512);
    test::applySettings(engine, {{kMasterMix, 100.0}, {kReverbTime, 2.5}, {kRoomSize, 6.0}});
    for (const test::Setting& s : more) engine.setParameter(s.first, s.second);
}

/// Half a second of noise, then silence, `seconds` in all.
Stereo burstThenSilence(double seconds, uint32_t seed = 3) {
    Stereo in(frames(seconds));
    const Stereo burst = test::noise(frames(0.5), seed);
    std::copy(burst.left.begin(), burst.left.end(), in.left.begin());
    std::copy(burst.right.begin(), burst.right.end(), in.right.begin());
    return in;
}

// Frozen right after a burst, the tail keeps its level for half a minute,
// with the lines modulated or not, and the engine neither sleeps nor says
// it wrote silence.
TEST(Freeze, AHeldTailStaysWithinOneDecibelForThirtySeconds) {
    for (const double modulation : {0.0, 100.0}) {
        SCOPED_TRACE(modulation);
        ReverbEngine engine;
        prepareWet(engine, {{kModulation, modulation}});
        const Stereo in = burstThenSilence(32.0);
        bool saidSilent = false;
        Stereo out(in.frames());
        for (std::size_t at = 0; at < in.frames(); at += 512) {
            if (at >= frames(0.5)) engine.setParameter(kFreeze, 1.0);
            engine.process(in.left.data() + at, in.right.data() + at, out.left.data() + at,
                           out.right.data() + at, 512);
            saidSilent = saidSilent || engine.wroteSilence();
        }
        const double first = levelDb(out, frames(1.0), frames(2.0));
        EXPECT_GT(first, -40.0);
        for (double t = 2.0; t + 1.0 <= 31.0; t += 1.0)
            EXPECT_NEAR(levelDb(out, frames(t), frames(t + 1.0)), first, 1.0) << "second " << t;
        EXPECT_EQ(engine.getSleepCount(), 0);
        EXPECT_FALSE(saidSilent);
    }
}

// While frozen, a new burst changes nothing of the wet sound once the
// freeze's glide is over.
TEST(Freeze, NewInputDoesNotEnterTheHeldSound) {
    const Stereo quiet = burstThenSilence(3.0);
    Stereo loud = quiet;
    const Stereo other = test::noise(frames(1.0), 99, 0.9f);
    for (std::size_t i = 0; i < other.frames(); ++i) {
        loud.left[frames(1.0) + i] = other.left[i];
        loud.right[frames(1.0) + i] = other.right[i];
    }
    Stereo outs[2];
    for (int k = 0; k < 2; ++k) {
        ReverbEngine engine;
        prepareWet(engine);
        outs[k] = renderWithChanges(engine, k == 0 ? quiet : loud, {{frames(0.5), kFreeze, 1.0}});
    }
    for (std::size_t i = frames(1.0); i < quiet.frames(); ++i) {
        ASSERT_EQ(outs[0].left[i], outs[1].left[i]) << "frame " << i;
        ASSERT_EQ(outs[0].right[i], outs[1].right[i]) << "frame " << i;
    }
}

// Switching on and off under a steady sine: no sample-to-sample step in the
// tenth of a second after a switch is larger than the largest one of the
// fifth of a second before it, by more than a quarter.
TEST(Freeze, SwitchingMakesNoStepLargerThanTheSignalsOwn) {
    Stereo in(frames(4.0));
    for (std::size_t i = 0; i < in.frames(); ++i)
        in.left[i] = in.right[i] = 0.5f * static_cast<float>(std::sin(6.283185307179586 * 110.0 * i / kRate));
    for (const int32_t block : {64, 512, 4096}) {
        SCOPED_TRACE(block);
        ReverbEngine engine;
        prepareWet(engine, {{kMasterMix, 50.0}});
        const Stereo out =
            renderWithChanges(engine, in, {{frames(1.5), kFreeze, 1.0}, {frames(3.0), kFreeze, 0.0}}, block);
        for (const double at : {1.5, 3.0}) {
            // The switch lands at the first block at or after `at`.
            const std::size_t from = (frames(at) + block - 1) / block * block;
            const float before = largestStep(out, from - frames(0.2), from);
            EXPECT_LE(largestStep(out, from, from + frames(0.1)), 1.25f * before) << "switch at " << at;
        }
    }
}

/// T30 of a wet, late-only response from frame `from` on.
double t30From(const Stereo& out, std::size_t from) {
    const float* channels[] = {out.left.data() + from, out.right.data() + from};
    const DecayMeasurement t30 = measureT30(channels, 2, static_cast<int64_t>(out.frames() - from), kRate);
    EXPECT_TRUE(t30.valid);
    return t30.seconds;
}

// Released after two seconds of holding, the tail decays as the engine's
// own impulse response does (within 3 %), which at 1 s is within 10 % of the
// set time. (At 2.5 s the engine's decay itself falls about 10 % short of the
// set time, within what the reverb promises.)
TEST(Freeze, AReleaseDecaysWithTheSetTime) {
    for (const double seconds : {1.0, 2.5}) {
        SCOPED_TRACE(seconds);
        const std::initializer_list<test::Setting> settings = {
            {kReverbTime, seconds}, {kEarlyLate, 0.0}, {kBrightness, 20000.0}};
        ReverbEngine engine;
        prepareWet(engine, settings);
        const std::size_t release = frames(2.5);
        const Stereo in = burstThenSilence(2.5 + 1.5 * seconds + 0.5);
        const double released = t30From(
            renderWithChanges(engine, in, {{frames(0.5), kFreeze, 1.0}, {release, kFreeze, 0.0}}), release);
        ReverbEngine fresh;
        prepareWet(fresh, settings);
        Stereo impulse(in.frames() - release);
        impulse.left[0] = impulse.right[0] = 1.0f;
        const double own = t30From(test::render(fresh, impulse, 256), 0);
        EXPECT_NEAR(released, own, 0.03 * own);
        if (seconds <= 1.0) {
            EXPECT_NEAR(released, seconds, 0.1 * seconds);
        }
    }
}

// 12 dB under a steady 0 dBFS sine: the wet sound at least 11 dB lower than
// without ducking; 1.5 s after the input stops within 1 dB of the same
// render without ducking.
TEST(Ducking, LowersTheWetSoundUnderALoudInputAndLetsItComeBack) {
    const std::size_t stop = frames(3.0);
    Stereo in(frames(5.0));
    for (std::size_t i = 0; i < stop; ++i)
        in.left[i] = in.right[i] = static_cast<float>(std::sin(6.283185307179586 * 1000.0 * i / kRate));
    Stereo outs[2];
    for (int k = 0; k < 2; ++k) {
        ReverbEngine engine;
        prepareWet(engine, {{kDucking, k == 0 ? 0.0 : 12.0}});
        outs[k] = test::render(engine, in, 512);
    }
    EXPECT_LE(levelDb(outs[1], frames(2.0), stop) - levelDb(outs[0], frames(2.0), stop), -11.0);
    const std::size_t later = stop + frames(1.5);
    EXPECT_NEAR(levelDb(outs[1], later, later + frames(0.1)), levelDb(outs[0], later, later + frames(0.1)),
                1.0);
}

// Ducking turned back to 0 dB leaves the sound as if it had never been used,
// bit for bit, from the end of its glide.
TEST(Ducking, BackAtZeroTheOutputIsTheUnduckedOneBitForBit) {
    const Stereo in = test::noise(frames(3.0), 5);
    ReverbEngine plain, ducked;
    prepareWet(plain, {{kMasterMix, 40.0}});
    prepareWet(ducked, {{kMasterMix, 40.0}});
    const Stereo a = test::render(plain, in, 256);
    const Stereo b = renderWithChanges(ducked, in, {{0, kDucking, 18.0}, {frames(1.0), kDucking, 0.0}});
    std::size_t firstDifferent = 0;
    for (std::size_t i = 0; i < in.frames(); ++i)
        if (!test::sameBits(a.left[i], b.left[i]) || !test::sameBits(a.right[i], b.right[i]))
            firstDifferent = i;
    EXPECT_GT(firstDifferent, frames(0.5)) << "ducking had no effect";
    EXPECT_LT(firstDifferent, frames(1.5)) << "still ducked half a second after turning it off";
}

/// The first frame at which the late sound of an impulse reaches a tenth of
/// its peak (early reflections off).
int64_t lateOnset(std::initializer_list<test::Setting> settings, double tempo) {
    ReverbEngine engine;
    engine.prepare(kRate, 512);
    test::applySettings(engine, {{kMasterMix, 100.0}, {kEarlyLate, 0.0}, {kDiffusion, 0.0}});
    for (const test::Setting& s : settings) engine.setParameter(s.first, s.second);
    if (tempo > 0.0) engine.setTempo(tempo);
    Stereo in(frames(1.5));
    in.left[0] = in.right[0] = 1.0f;
    const Stereo out = test::render(engine, in, 512);
    const float peak =
        std::max(test::peakIn(out.left, 0, out.frames()), test::peakIn(out.right, 0, out.frames()));
    return std::min(test::firstAbove(out.left, 0.1f * peak), test::firstAbove(out.right, 0.1f * peak));
}

// The late onset moves by the note length at the tempo (without a tempo,
// 120 BPM), limited to a second; it equals PreDelay set to the same time.
TEST(PreDelaySync, TheLateOnsetMovesByTheNoteLengthAtTheTempo) {
    const int64_t base = lateOnset({{kPreDelay, 0.0}}, 0.0);
    const struct {
        const char* what;
        double entry;
        double tempo;  ///< 0: none given
        double ms;
    } cases[] = {
        {"1/8 at 90 BPM", 7, 90.0, 333.333},          {"1/8 without a tempo", 7, 0.0, 250.0},
        {"1/16T at 140 BPM", 3, 140.0, 71.4286},      {"1/4D at 100 BPM", 11, 100.0, 900.0},
        {"1/2 at 60 BPM, limited", 12, 60.0, 1000.0}, {"Off keeps PreDelay", 0, 90.0, 40.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int64_t onset = lateOnset({{kPreDelay, 40.0}, {kPreDelaySync, c.entry}}, c.tempo);
        EXPECT_NEAR(static_cast<double>(onset - base), c.ms * kRate / 1000.0, 1.0);
    }
}

// A synced pre-delay is exactly PreDelay at the note's length, and follows a
// tempo change when the length moves by a sample or more.
TEST(PreDelaySync, FollowsATempoChangeAsAPreDelayChange) {
    ReverbEngine synced, manual;
    prepareWet(synced, {{kPreDelaySync, 7}});  // 1/8
    prepareWet(manual, {{kPreDelay, 60000.0 / 90.0 / 2.0}});
    synced.setTempo(90.0);
    const Stereo in = test::noise(frames(2.0), 8);
    Stereo a(in.frames()), b(in.frames());
    for (std::size_t at = 0; at < in.frames(); at += 500) {
        if (at == frames(1.0)) {
            synced.setTempo(90.00001);  // less than a sample: no change
            synced.setParameter(kPreDelaySync, 7);
        }
        synced.process(in.left.data() + at, in.right.data() + at, a.left.data() + at, a.right.data() + at,
                       500);
        manual.process(in.left.data() + at, in.right.data() + at, b.left.data() + at, b.right.data() + at,
                       500);
    }
    EXPECT_NEAR(synced.preDelayInUseMs(), 333.333, 1e-3);
    for (std::size_t i = 0; i < in.frames(); ++i) {
        ASSERT_TRUE(test::sameBits(a.left[i], b.left[i]) && test::sameBits(a.right[i], b.right[i])) << i;
    }
    synced.setTempo(120.0);
    synced.process(in.left.data(), in.right.data(), a.left.data(), a.right.data(), 1);
    EXPECT_NEAR(synced.preDelayInUseMs(), 250.0, 1e-9);
    EXPECT_EQ(synced.getBlockValues().preDelaySamples, 12000);
    // What is no tempo is ignored.
    for (const double bad : {0.0, -5.0, std::nan(""), 1e6}) synced.setTempo(bad);
    synced.process(in.left.data(), in.right.data(), a.left.data(), a.right.data(), 1);
    EXPECT_NEAR(synced.preDelayInUseMs(), 250.0, 1e-9);
}

}  // namespace
}  // namespace solenne
}  // namespace quorelle
