// prepare, reset and setParameter of the reverberator.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

#include "EngineTestSupport.h"
#include "reverb/ReverbKernels.h"

namespace quorelle {
namespace solenne {
namespace {

using test::Stereo;

// Exercises the reverberator's state outside its sound: how large its buffers become, what
// prepare() and reset() clear or keep, how setParameter() stores values, and which renderer and
// floating-point mode process() runs with. The tests usually prepare an engine, apply settings,
// render noise so that its memory is filled, and then inspect it through getters. Derived data
// such as decay gains and taps is refreshed when a block is processed, not when a parameter is
// set. A room used of -1 marks that data as stale, so several tests process a block first to get a
// valid value to compare with.
class PreparedSizes : public ::testing::TestWithParam<double> {};

/// Each buffer holds the longest delay it can be asked for, and at most a few
/// samples more: the longest line delay of any room, the longest stage delay,
/// and for the histories the longest pre-delay or tap plus one run of the
/// block renderer.
TEST_P(PreparedSizes, BuffersHoldTheirLongestDelayAndLittleMore) {
    ReverbEngine engine;
    engine.prepare(GetParam(), 512);
    // Uses the rate the engine settled on, not the parameter, which may be zero, negative or NaN.
    const double ratio = engine.getSampleRate() / kReferenceRate;
    constexpr std::size_t kSpare = 8;
    const auto expectFits = [&](const DelayLine& line, std::size_t longest, const std::string& what) {
        // Two samples beyond the longest delay are the least accepted and eight the most, so a
        // buffer that is too short and one that wastes memory both fail.
        EXPECT_GE(line.size(), longest + 2) << what;
        EXPECT_LE(line.size(), longest + kSpare) << what;
    };

    const auto history = static_cast<std::size_t>(engine.getMaxPreDelay() - 1 + kernels::kMaxRunFrames);
    expectFits(engine.getHistoryL(), history, "left history");
    expectFits(engine.getHistoryR(), history, "right history");
    for (int32_t k = 0; k < kNumLines; ++k) {
        // The longest length is searched for per line, because a higher room number is not assumed
        // to mean a longer line. The buffer must fit any room, as the room can change after
        // prepare().
        std::size_t longest = 0;
        for (int32_t room = 0; room <= kMaxRoom; ++room) {
            const int32_t nominal = roomNominalLengths(room)[static_cast<std::size_t>(k)];
            // The scaled length is cut off, not rounded, to get whole samples.
            longest = std::max(longest, static_cast<std::size_t>(nominal * ratio));
        }
        expectFits(engine.getLine(k), longest, "line " + std::to_string(k));
    }
    for (int32_t j = 0; j < kNumDiffusers; ++j) {
        const auto longest = static_cast<std::size_t>(ratio * kDiffuserLengths[static_cast<std::size_t>(j)]);
        expectFits(engine.getDiffuser(j), longest, "stage " + std::to_string(j));
    }
}

// Rates that are not above zero stand for 44.1 kHz.
INSTANTIATE_TEST_SUITE_P(Rates, PreparedSizes,
                         ::testing::Values(44100.0, 48000.0, 96000.0, 192000.0, 0.0, -1.0,
                                           std::numeric_limits<double>::quiet_NaN()));

// Counts samples, not bytes, over both histories, the lines and the diffusers.
std::size_t totalDelayMemory(const ReverbEngine& engine) {
    std::size_t total = engine.getHistoryL().size() + engine.getHistoryR().size();
    for (int32_t k = 0; k < kNumLines; ++k) {
        total += engine.getLine(k).size();
    }
    for (int32_t j = 0; j < kNumDiffusers; ++j) {
        total += engine.getDiffuser(j).size();
    }
    return total;
}

TEST(EnginePrepare, SetsRateHistoryLimitAndTotalMemory) {
    ReverbEngine engine;
    engine.prepare(44100.0, 512);
    EXPECT_EQ(engine.getSampleRate(), 44100.0);
    // One second, the longest pre-delay, plus two samples: 44100 + 2, and 192000 + 2 further down.
    EXPECT_EQ(engine.getMaxPreDelay(), 44102);
    // An exact sum, so a change to a line length, a diffuser length or a buffer's spare samples
    // shows here and needs a new number.
    EXPECT_EQ(totalDelayMemory(engine), 216212u);

    engine.prepare(192000.0, 512);
    EXPECT_EQ(engine.getMaxPreDelay(), 192002);
    EXPECT_EQ(totalDelayMemory(engine), 939132u);

    engine.prepare(-1.0, 512);
    // A rate that is not usable falls back to 44.1 kHz even after a valid prepare(); the earlier
    // 192 kHz is not kept.
    EXPECT_EQ(engine.getSampleRate(), 44100.0);
}

// Looks at the whole buffer, spare samples included. Negative zero counts as silent, NaN does not.
bool allSilent(const DelayLine& line) {
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line.data()[i] != 0.0f) {
            return false;
        }
    }
    return true;
}

// The higher rate comes first so that the buffers are larger, full of noise and advanced when the
// second prepare() has to shrink and clear them.
TEST(EnginePrepare, AgainAtALowerRateShrinksSilencesAndRewindsEveryBuffer) {
    ReverbEngine engine;
    engine.prepare(96000.0, 512);
    test::applySettings(engine, {});
    const Stereo in = test::noise(20000, 7);
    test::render(engine, in, 500);
    // Shows that the gains were in use, so the -1 expected later comes from the second prepare()
    // and not from a new engine.
    ASSERT_EQ(engine.getRoomUsed(), 9.0);

    engine.prepare(48000.0, 512);

    std::vector<const DelayLine*> all = {&engine.getHistoryL(), &engine.getHistoryR()};
    for (int32_t k = 0; k < kNumLines; ++k) {
        all.push_back(&engine.getLine(k));
    }
    for (int32_t j = 0; j < kNumDiffusers; ++j) {
        all.push_back(&engine.getDiffuser(j));
    }
    for (const DelayLine* line : all) {
        EXPECT_TRUE(allSilent(*line));
        EXPECT_EQ(line->writePosition(), 0u);
    }
    EXPECT_EQ(engine.getHistoryL().size(), 48260u);
    EXPECT_EQ(engine.getLine(15).size(), 15256u);
    for (float state : engine.getLowpassStates()) {
        EXPECT_EQ(state, 0.0f);
    }
    // Gains and taps are stale for the new rate until the next block.
    EXPECT_EQ(engine.getRoomUsed(), -1.0);
    EXPECT_EQ(engine.getSpreadUsed(), -1);
}

// Unlike prepare(), reset() leaves the write positions, gains, taps and smoothed controls where
// they were, so parameters do not glide again from their starting points.
TEST(EngineReset, SilencesSignalMemoryAndKeepsControlState) {
    ReverbEngine engine;
    engine.prepare(44100.0, 512);
    test::applySettings(engine, {});
    test::render(engine, test::noise(30000, 11, 1.0f), 256);

    // Taken by value before the reset; references would compare the engine with itself afterwards.
    const auto gains = engine.getDecayGains();
    const auto taps = engine.getErTaps();
    const SmoothedControls controls = engine.getSmoothed();
    const uint64_t lineWritePos = engine.getLine(3).writePosition();

    engine.reset();

    EXPECT_TRUE(allSilent(engine.getHistoryL()));
    EXPECT_TRUE(allSilent(engine.getHistoryR()));
    for (int32_t k = 0; k < kNumLines; ++k) {
        EXPECT_TRUE(allSilent(engine.getLine(k))) << "line " << k;
        EXPECT_EQ(engine.getLowpassStates()[static_cast<std::size_t>(k)], 0.0f);
    }
    for (int32_t j = 0; j < kNumDiffusers; ++j) {
        EXPECT_TRUE(allSilent(engine.getDiffuser(j))) << "stage " << j;
    }
    EXPECT_EQ(engine.getDecayGains(), gains);
    EXPECT_EQ(engine.getErTaps(), taps);
    EXPECT_TRUE(test::sameControls(engine.getSmoothed(), controls));
    EXPECT_EQ(engine.getLine(3).writePosition(), lineWritePos);
    EXPECT_EQ(engine.getRoomUsed(), 9.0);
}

// Both engines get the same settings, frame counts and block size, so their smoothing and write
// positions agree and only leftover audio could set them apart. The 20 second reverb time keeps
// any remainder from dying away within the half second of the probe.
TEST(EngineReset, LeavesNoTraceOfEarlierAudioInLaterOutput) {
    // Two engines share every control step; one heard loud noise, one silence.
    ReverbEngine loud;
    ReverbEngine quiet;
    for (ReverbEngine* e : {&loud, &quiet}) {
        e->prepare(48000.0, 512);
        test::applySettings(*e, {{kReverbTime, 20.0}, {kMasterMix, 100.0}});
    }
    const Stereo noiseIn = test::noise(48000, 3, 1.0f);
    test::render(loud, noiseIn, 480);
    test::render(quiet, Stereo(noiseIn.frames()), 480);
    loud.reset();
    quiet.reset();

    const Stereo probe = test::noise(24000, 4);
    const Stereo a = test::render(loud, probe, 480);
    const Stereo b = test::render(quiet, probe, 480);
    for (std::size_t i = 0; i < probe.frames(); ++i) {
        // An assertion, so the first differing frame ends the test instead of reporting thousands.
        ASSERT_TRUE(test::sameBits(a.left[i], b.left[i])) << "frame " << i;
        ASSERT_TRUE(test::sameBits(a.right[i], b.right[i])) << "frame " << i;
    }
}

// The expected numbers follow from adding 0.5 and cutting off toward zero: 2.5 becomes 3.0 and
// gives 3, -0.7 becomes -0.2 and gives 0, -3.0 becomes -2.5 and gives -2. Rooms of 12 and -2 are
// kept although the table's range is 0 to 9, so a reader of ReverbParams cannot take the index to
// be in range.
TEST(EngineSetParameter, ListIndicesRoundHalfUpAndAreStoredUnclamped) {
    struct Case {
        ParamId id;
        double value;
        int32_t stored;
    };
    const Case cases[] = {{kRoomSize, 2.5, 3},   {kRoomSize, 2.49, 2}, {kRoomSize, 12.0, 12},
                          {kRoomSize, -3.0, -2}, {kErSpread, -0.7, 0}, {kErSpread, 10.6, 11}};
    for (const Case& c : cases) {
        ReverbEngine engine;
        // The engine has not been prepared; parameters may be set before that.
        engine.setParameter(c.id, c.value);
        const ReverbParams& p = engine.getParams();
        EXPECT_EQ(c.id == kRoomSize ? p.roomSize : p.erSpread, c.stored)
            << "id " << c.id << " value " << c.value;
    }
}

// Exact comparison of ten fields. A change to a field not listed here would go unnoticed by the
// test below.
bool sameParams(const ReverbParams& a, const ReverbParams& b) {
    return a.preDelayMs == b.preDelayMs && a.diffusionPercent == b.diffusionPercent &&
           a.brightnessHz == b.brightnessHz && a.reverbTimeSeconds == b.reverbTimeSeconds &&
           a.earlyLatePercent == b.earlyLatePercent && a.mixPercent == b.mixPercent &&
           a.roomSize == b.roomSize && a.erSpread == b.erSpread && a.outputLevelLdB == b.outputLevelLdB &&
           a.outputLevelRdB == b.outputLevelRdB;
}

TEST(EngineSetParameter, UnknownIdsChangeNothingAndTheLastValueWins) {
    ReverbEngine engine;
    const ReverbParams before = engine.getParams();
    // Id 10 is Low Cut in the parameter table, yet setting it here must leave the engine's own
    // parameters alone.
    engine.setParameter(10, 5.0);
    engine.setParameter(0xffffffffu, 5.0);
    EXPECT_TRUE(sameParams(engine.getParams(), before));
    EXPECT_EQ(engine.getRoomUsed(), -1.0);

    engine.setParameter(kPreDelay, 100.0);
    engine.setParameter(kPreDelay, 200.0);
    EXPECT_EQ(engine.getParams().preDelayMs, 200.0);
}

TEST(EngineSetParameter, OnlyAChangedReverbTimeInvalidatesTheRoom) {
    ReverbEngine engine;
    engine.prepare(44100.0, 512);
    engine.setParameter(kReverbTime, 2.0);
    // A block of zero frames still runs the control step and touches no audio, so null buffers are
    // accepted. It brings the room from -1 to the engine's own starting value, 3; the tests that
    // call applySettings see 9.
    engine.process(nullptr, nullptr, nullptr, nullptr, 0);
    ASSERT_EQ(engine.getRoomUsed(), 3.0);

    // Setting the value already held must not force the gains to be worked out again.
    engine.setParameter(kReverbTime, 2.0);
    EXPECT_EQ(engine.getRoomUsed(), 3.0);
    engine.setParameter(kReverbTime, 2.5);
    EXPECT_EQ(engine.getRoomUsed(), -1.0);
    EXPECT_EQ(engine.getParams().reverbTimeSeconds, 2.5);
}

// Deleting through the base pointer needs a virtual destructor in QrDspEngine. The same arrays
// serve as input and output, so this also covers processing in place.
TEST(EngineInterface, DrivesAndDestroysTheEngineThroughTheBase) {
    std::unique_ptr<QrDspEngine> engine = std::make_unique<ReverbEngine>();
    engine->prepare(44100.0, 64);
    engine->reset();
    engine->setParameter(kMasterMix, 0.0);
    float left[64] = {};
    float right[64] = {};
    left[0] = 1.0f;
    engine->process(left, right, left, right, 64);
    // With the mix at 0 the impulse must appear in the very first frame; only its sign is checked,
    // not its level.
    EXPECT_GT(left[0], 0.0f);
}

#if defined(__x86_64__)
// Every way into the engine (a plug-in format, a tool, a test) gets the same
// sound and the same cost: the engine flushes denormal numbers itself, whatever
// mode its caller runs in, and gives the caller's mode back. A tail left to
// decay for seconds sinks into denormal numbers, where the unflushed sound
// differs from the flushed one.
TEST(EngineFloatingPoint, ProcessingFlushesDenormalsAndRestoresTheCallersMode) {
    // The two bits of the SSE control register: one turns denormal results into zero, the other
    // treats denormal inputs as zero.
    constexpr unsigned kFlushToZero = 0x8000, kDenormalsAreZero = 0x0040;
    const unsigned start = _mm_getcsr();
    const test::Stereo burst = test::noise(4800, 11);
    // Eight seconds is about 27 times the 0.3 second reverb time set below, long enough for the
    // tail to sink that far.
    const test::Stereo silence(48000 * 8);
    // Runs once for process() and once for processReference(), since both must flush and restore.
    for (const bool reference : {false, true}) {
        ReverbEngine plain, flushed;
        for (ReverbEngine* e : {&plain, &flushed}) {
            e->prepare(48000.0, 4800);
            test::applySettings(*e, {{kReverbTime, 0.3}});
        }
        auto run = [&](ReverbEngine& e, const test::Stereo& in, unsigned callerMode) {
            test::Stereo out(in.frames());
            // Blocks are always 4800 frames, the size given to prepare(), so the input length must
            // be a multiple of it or the last block would run past the end. The burst is one block
            // and the silence 80.
            for (std::size_t at = 0; at < in.frames(); at += 4800) {
                _mm_setcsr(callerMode);
                if (reference)
                    e.processReference(in.left.data() + at, in.right.data() + at, out.left.data() + at,
                                       out.right.data() + at, 4800);
                else
                    e.process(in.left.data() + at, in.right.data() + at, out.left.data() + at,
                              out.right.data() + at, 4800);
                EXPECT_EQ(_mm_getcsr(), callerMode) << "the caller's mode comes back";
            }
            // Puts back the mode the test started with, so that the comparisons and later tests do
            // not run in an altered one.
            _mm_setcsr(start);
            return out;
        };
        // One caller has both bits cleared and the other has both set. If the engine relied on its
        // caller's mode, the two tails would differ.
        const unsigned unflushedMode = start & ~(kFlushToZero | kDenormalsAreZero);
        const unsigned flushedMode = start | kFlushToZero | kDenormalsAreZero;
        // The burst has to be rendered before the silence, because the tail compared below is what
        // the burst left in each engine.
        const test::Stereo a = run(plain, burst, unflushedMode), b = run(flushed, burst, flushedMode);
        const test::Stereo ta = run(plain, silence, unflushedMode), tb = run(flushed, silence, flushedMode);
        for (std::size_t i = 0; i < ta.frames(); ++i) {
            ASSERT_TRUE(test::sameBits(ta.left[i], tb.left[i]) && test::sameBits(ta.right[i], tb.right[i]))
                << (reference ? "per-frame path" : "block renderer") << ", frame " << i;
        }
        EXPECT_TRUE(std::equal(a.left.begin(), a.left.end(), b.left.begin()));
    }
}
#endif

// Engines left to themselves take the fastest renderer this processor has,
// found once per process; one told a level keeps it.
TEST(EngineRenderer, AnEngineLeftToItselfTakesTheFastestRenderer) {
    const RendererChoice& choice = ReverbEngine::fastestRenderer();
    const std::vector<SimdLevel> here = ReverbEngine::simdLevelsHere();
    // The loop indexes the timings by the list of levels, so the sizes must agree first.
    ASSERT_EQ(choice.timings.size(), here.size());
    // Stays -1 if the chosen level is missing from the timings, which then cannot equal the least
    // time.
    double chosenNs = -1.0, leastNs = 1e300;
    for (std::size_t i = 0; i < here.size(); ++i) {
        EXPECT_EQ(choice.timings[i].level, here[i]);
        // With a single level there is nothing to compare, so its time may be left at zero.
        if (here.size() > 1) {
            EXPECT_GT(choice.timings[i].nsPerFrame, 0.0) << simdLevelName(here[i]);
        }
        if (choice.timings[i].level == choice.level) chosenNs = choice.timings[i].nsPerFrame;
        leastNs = std::min(leastNs, choice.timings[i].nsPerFrame);
    }
    // Exact equality holds because both sides are copies of the same stored timing.
    EXPECT_EQ(chosenNs, leastNs) << "the chosen renderer is the one that took least time";
    ReverbEngine free, told;
    // The level is set before prepare(), which must not replace it with the fastest one.
    told.setSimdLevel(SimdLevel::kSse2);
    free.prepare(48000.0, 512);
    told.prepare(48000.0, 512);
    EXPECT_EQ(free.getSimdLevel(), choice.level);
    EXPECT_EQ(told.getSimdLevel(), SimdLevel::kSse2);
    // The same object is returned again, so a reference to the choice stays usable.
    EXPECT_EQ(&ReverbEngine::fastestRenderer(), &choice) << "timed once";
}

}  // namespace
}  // namespace solenne
}  // namespace quorelle
