// process (the vectorised block renderer) against processReference (the
// per-frame path): the same bits in every output sample and the same memory
// afterwards, for every instruction set this processor offers, in the default
// floating-point mode and with denormals flushed (as the processor runs it).

#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "EngineTestSupport.h"

namespace quorelle {
namespace solenne {
namespace {

/// Sets MXCSR for its lifetime: flush-to-zero and denormals-are-zero on
/// request, otherwise the default mode.
class FloatMode {
public:
    explicit FloatMode(bool flushDenormals) : saved(_mm_getcsr()) {
        const unsigned int flags = 0x8040u;  // FTZ | DAZ
        _mm_setcsr(flushDenormals ? (saved | flags) : (saved & ~flags));
    }
    ~FloatMode() { _mm_setcsr(saved); }
    FloatMode(const FloatMode&) = delete;
    FloatMode& operator=(const FloatMode&) = delete;

private:
    unsigned int saved;
};

bool sameSamples(const float* a, const float* b, std::size_t n) {
    return n == 0 || std::memcmp(a, b, n * sizeof(float)) == 0;
}

bool sameLine(const DelayLine& a, const DelayLine& b) {
    return a.size() == b.size() && a.writePosition() == b.writePosition() &&
           sameSamples(a.data(), b.data(), a.size());
}

/// Where the two engines' memory or controls first differ, or "".
std::string memoryDifference(const ReverbEngine& a, const ReverbEngine& b) {
    if (!sameLine(a.getHistoryL(), b.getHistoryL()) || !sameLine(a.getHistoryR(), b.getHistoryR())) {
        return "history";
    }
    for (int32_t j = 0; j < kNumDiffusers; ++j) {
        if (!sameLine(a.getDiffuser(j), b.getDiffuser(j))) {
            return "diffuser stage " + std::to_string(j);
        }
    }
    for (int32_t k = 0; k < kNumLines; ++k) {
        if (!sameLine(a.getLine(k), b.getLine(k))) {
            return "line " + std::to_string(k);
        }
    }
    if (!sameSamples(a.getLowpassStates().data(), b.getLowpassStates().data(), kNumLines)) {
        return "low-pass states";
    }
    if (!sameSamples(a.getAllpassStates().data(), b.getAllpassStates().data(), kNumLines) ||
        a.getModulator().phase != b.getModulator().phase ||
        a.getModulator().getDepth() != b.getModulator().getDepth()) {
        return "modulation";
    }
    if (!test::sameControls(a.getSmoothed(), b.getSmoothed())) {
        return "smoothed controls";
    }
    return "";
}

enum class Buffers { kSeparate, kInPlace, kOneArray, kMonoInput, kCrossed };

/// A fast engine and a reference engine driven through the same calls, block
/// by block, with outputs compared bit for bit.
class Pair {
public:
    Pair(SimdLevel level, double rate, int32_t maxBlock) {
        fast.setSimdLevel(level);
        // Bits and memory are compared here; sleeping clears the memory.
        fast.setSleepEnabled(false);
        prepare(rate, maxBlock);
    }

    void prepare(double rate, int32_t maxBlock) {
        fast.prepare(rate, maxBlock);
        reference.prepare(rate, maxBlock);
    }
    void reset() {
        fast.reset();
        reference.reset();
    }
    void set(uint32_t id, double value) {
        fast.setParameter(id, value);
        reference.setParameter(id, value);
    }
    void setTempo(double bpm) {
        fast.setTempo(bpm);
        reference.setTempo(bpm);
    }

    /// One block of `in` (frames from `start`) through both engines. The fast
    /// engine takes the per-frame path instead when `fastTakesReference`,
    /// which must leave it exactly where the reference is. Returns the first
    /// differing output, or "".
    std::string block(const test::Stereo& in, std::size_t start, int32_t frames, Buffers buffers,
                      bool fastTakesReference = false) {
        const auto n = static_cast<std::size_t>(frames > 0 ? frames : 0);
        const float* srcL = in.left.data() + start;
        const float* srcR = in.right.data() + start;
        Channels a(srcL, srcR, n, buffers);
        Channels b(srcL, srcR, n, buffers);
        if (fastTakesReference) {
            fast.processReference(a.inL, a.inR, a.outL, a.outR, frames);
        } else {
            fast.process(a.inL, a.inR, a.outL, a.outR, frames);
        }
        reference.processReference(b.inL, b.inR, b.outL, b.outR, frames);
        for (std::size_t i = 0; i < n; ++i) {
            if (!test::sameBits(a.outL[i], b.outL[i]) || !test::sameBits(a.outR[i], b.outR[i])) {
                std::ostringstream where;
                where << "frame " << i << " of " << n << ": fast " << a.outL[i] << ", " << a.outR[i]
                      << " reference " << b.outL[i] << ", " << b.outR[i];
                return where.str();
            }
        }
        return "";
    }

    std::string memoryDifference() const { return solenne::memoryDifference(fast, reference); }

    ReverbEngine fast;
    ReverbEngine reference;

private:
    /// The arrays of one process call, laid out as `buffers` says.
    struct Channels {
        std::vector<float> a;
        std::vector<float> b;
        std::vector<float> spareL;  ///< separate outputs, holding a stale value
        std::vector<float> spareR;
        const float* inL;
        const float* inR;
        float* outL;
        float* outR;

        Channels(const float* srcL, const float* srcR, std::size_t n, Buffers buffers)
            : a(srcL, srcL + n),
              b(srcR, srcR + n),
              spareL(n, 123.0f),
              spareR(n, 123.0f),
              inL(a.data()),
              inR(b.data()),
              outL(spareL.data()),
              outR(spareR.data()) {
            switch (buffers) {
                case Buffers::kSeparate:
                    break;
                case Buffers::kInPlace:
                    outL = a.data();
                    outR = b.data();
                    break;
                case Buffers::kOneArray:
                    inR = a.data();
                    outL = a.data();
                    outR = a.data();
                    break;
                case Buffers::kMonoInput:
                    inR = a.data();
                    break;
                case Buffers::kCrossed:
                    outL = b.data();
                    outR = a.data();
                    break;
            }
        }
    };
};

// --- Seeded random sessions ----------------------------------------------------

/// A random value for a parameter, sometimes far outside its table range.
double randomValue(ParamId id, std::mt19937& rng) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const ParamDescriptor& row = getParamDescriptors()[id];
    const double span = row.maxValue - row.minValue;
    const double u = unit(rng);
    if (u < 0.15) {
        return row.minValue - span * unit(rng);  // below the range
    }
    if (u < 0.3) {
        return row.maxValue + span * unit(rng);  // above the range
    }
    if (u < 0.35 && (id == kOutputLevelL || id == kOutputLevelR)) {
        return -1000.0;  // a gain that smooths down into subnormal numbers
    }
    if (u < 0.45) {
        return unit(rng) < 0.5 ? row.minValue : row.maxValue;
    }
    return row.minValue + span * unit(rng);
}

struct Session {
    uint32_t seed;
    SimdLevel level;
    bool flushDenormals;
};

std::string describe(const Session& s) {
    std::ostringstream text;
    text << "seed " << s.seed << ", " << simdLevelName(s.level)
         << (s.flushDenormals ? ", FTZ|DAZ" : ", default float mode");
    return text.str();
}

/// Random parameter changes, block sizes (0 to 4096), buffer layouts, resets
/// and re-preparations at rates from 22050 to 192000 Hz, on noise of a
/// session-wide amplitude (ordinary, subnormal or overflowing) with
/// occasional non-finite samples.
void runSession(const Session& s) {
    SCOPED_TRACE(describe(s));
    FloatMode mode(s.flushDenormals);
    std::mt19937 rng(s.seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double commonRates[] = {22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0};
    const auto pickRate = [&]() {
        return unit(rng) < 0.6 ? commonRates[rng() % 6] : std::floor(22050.0 + unit(rng) * 169950.0);
    };
    const int32_t blockSizes[] = {0,  1,   2,   3,   5,   7,   8,   9,   15,  16,   17,   31,   32,   33,  63,
                                  64, 100, 255, 256, 257, 511, 512, 513, 777, 1024, 1500, 2048, 4095, 4096};

    double rate = pickRate();
    Pair pair(s.level, rate, 512);
    for (uint32_t id = 0; id < static_cast<uint32_t>(kNumParams); ++id) {
        pair.set(id, randomValue(static_cast<ParamId>(id), rng));
    }

    const float amplitudes[] = {0.5f, 0.5f, 1e-39f, 1e37f};
    const float amplitude = amplitudes[rng() % 4];
    const std::size_t total = 32000;
    test::Stereo in = test::noise(total, s.seed + 1000, amplitude);
    if (amplitude < 1.0f) {
        const float odd[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity()};
        for (int i = 0; i < 6; ++i) {
            (rng() % 2 ? in.left : in.right)[rng() % total] = odd[rng() % 3];
        }
    }
    // Stretches of silence let tails decay into subnormal numbers.
    for (int i = 0; i < 3; ++i) {
        const std::size_t from = rng() % total;
        for (std::size_t f = from; f < total && f < from + 6000; ++f) {
            in.left[f] = 0.0f;
            in.right[f] = 0.0f;
        }
    }

    std::size_t at = 0;
    // The bound on blocks only guards against endless runs of empty blocks.
    for (int blockIndex = 0; at < total && blockIndex < 5000; ++blockIndex) {
        const double event = unit(rng);
        if (event < 0.02) {
            pair.reset();
        } else if (event < 0.035) {
            rate = pickRate();
            pair.prepare(rate, static_cast<int32_t>(1 + rng() % 4096));
        }
        for (uint32_t id = 0; id < static_cast<uint32_t>(kNumParams); ++id) {
            if (unit(rng) < 0.15) {
                pair.set(id, randomValue(static_cast<ParamId>(id), rng));
            }
        }
        // A host's tempo for a synced pre-delay, now and then one that is no tempo.
        if (unit(rng) < 0.05) pair.setTempo(unit(rng) < 0.1 ? -1.0 : 20.0 + 280.0 * unit(rng));
        int32_t frames = blockSizes[rng() % (sizeof blockSizes / sizeof blockSizes[0])];
        frames = static_cast<int32_t>(std::min<std::size_t>(static_cast<std::size_t>(frames), total - at));
        const auto buffers = static_cast<Buffers>(rng() % 5);
        const bool takeReference = unit(rng) < 0.05;
        const std::string difference = pair.block(in, at, frames, buffers, takeReference);
        ASSERT_EQ(difference, "") << "block " << blockIndex << " (" << frames << " frames at " << rate
                                  << " Hz, layout " << static_cast<int>(buffers) << ")";
        at += static_cast<std::size_t>(frames);
    }
    EXPECT_EQ(pair.memoryDifference(), "");
}

TEST(FastPathEquivalence, RandomSessionsGiveTheReferenceBitsInEveryFloatMode) {
    for (const SimdLevel level : ReverbEngine::simdLevelsHere()) {
        for (const bool flush : {false, true}) {
            for (uint32_t seed = 1; seed <= 8; ++seed) {
                runSession({seed, level, flush});
                if (HasFatalFailure()) {
                    return;
                }
            }
        }
    }
}

// --- Every room and spread --------------------------------------------------

TEST(FastPathEquivalence, EveryRoomAndSpreadAcrossRates) {
    // Each rate gets a share of the 110 combinations, taken one after the
    // other on one running pair of engines.
    const double rates[] = {22050.0, 44100.0, 48000.0, 96000.0, 192000.0};
    const test::Stereo in = test::noise(3000, 77);
    for (const SimdLevel level : ReverbEngine::simdLevelsHere()) {
        for (std::size_t r = 0; r < 5; ++r) {
            SCOPED_TRACE(std::string(simdLevelName(level)) + " at " + std::to_string(rates[r]) + " Hz");
            Pair pair(level, rates[r], 1024);
            for (int32_t room = 0; room <= kMaxRoom; ++room) {
                for (int32_t spread = 0; spread <= kMaxSpread; ++spread) {
                    if (static_cast<std::size_t>(room * 11 + spread) % 5 != r) {
                        continue;
                    }
                    for (ReverbEngine* engine : {&pair.fast, &pair.reference}) {
                        test::applySettings(
                            *engine,
                            {{kRoomSize, room}, {kErSpread, spread}, {kPreDelay, 0.0}, {kEarlyLate, 50.0}});
                    }
                    for (std::size_t at = 0; at < in.frames(); at += 1000) {
                        ASSERT_EQ(pair.block(in, at, 1000, Buffers::kSeparate), "")
                            << "room " << room << " spread " << spread << " at " << at;
                    }
                }
            }
            EXPECT_EQ(pair.memoryDifference(), "");
        }
    }
}

// --- Taking turns with the per-frame path -------------------------------------

TEST(FastPathEquivalence, TakesTurnsWithThePerFramePathAcrossResetsAndPreparations) {
    // The renderer keeps the lines' mirrors and its job between blocks; the
    // per-frame path, a reset and a preparation in between must leave it
    // nothing stale. Blocks of 300 frames wrap the shortest rings often.
    enum class Step { kFast, kPerFrame, kReset, kPrepare };
    const Step steps[] = {Step::kFast,     Step::kPerFrame, Step::kReset,    Step::kFast,  Step::kPerFrame,
                          Step::kFast,     Step::kPerFrame, Step::kPerFrame, Step::kReset, Step::kReset,
                          Step::kFast,     Step::kPerFrame, Step::kPrepare,  Step::kFast,  Step::kFast,
                          Step::kPerFrame, Step::kReset,    Step::kFast};
    constexpr std::size_t kSteps = sizeof steps / sizeof steps[0];
    const test::Stereo in = test::noise(300 * 2 * kSteps, 11);
    for (const SimdLevel level : ReverbEngine::simdLevelsHere()) {
        SCOPED_TRACE(simdLevelName(level));
        Pair pair(level, 48000.0, 512);
        std::size_t at = 0;
        for (std::size_t s = 0; s < kSteps; ++s) {
            for (int i = 0; i < 2; ++i, at += 300) {
                if (steps[s] == Step::kReset) {
                    pair.reset();
                } else if (steps[s] == Step::kPrepare) {
                    pair.prepare(44100.0, 512);
                }
                ASSERT_EQ(pair.block(in, at, 300, Buffers::kSeparate, steps[s] == Step::kPerFrame), "")
                    << "step " << s << ", at frame " << at;
                // Memory that is merely rotated still sounds the same: compare it
                // after every block.
                ASSERT_EQ(pair.memoryDifference(), "") << "step " << s << ", at frame " << at;
            }
        }
    }
}

// --- Delays at the renderer's limits ---------------------------------------

/// Rates and pre-delays at the edges of the renderer's work: a history filled
/// by the pre-delay but for one run, and rates so low that runs are short,
/// the delays are a few samples (leaving the work to the per-frame path) or
/// the rings wrap within the test.
struct Limit {
    const char* name;
    double rate;
    double preDelayMs;
    double room;
};

void PrintTo(const Limit& c, std::ostream* os) { *os << c.name; }

class FastPathLimits : public ::testing::TestWithParam<Limit> {};

TEST_P(FastPathLimits, StillGiveTheReferenceBits) {
    const Limit& c = GetParam();
    const test::Stereo in = test::noise(12000, 5);
    for (const SimdLevel level : ReverbEngine::simdLevelsHere()) {
        SCOPED_TRACE(simdLevelName(level));
        Pair pair(level, c.rate, 256);
        test::applySettings(
            pair.fast,
            {{kPreDelay, c.preDelayMs}, {kRoomSize, c.room}, {kErSpread, 10.0}, {kEarlyLate, 50.0}});
        test::applySettings(
            pair.reference,
            {{kPreDelay, c.preDelayMs}, {kRoomSize, c.room}, {kErSpread, 10.0}, {kEarlyLate, 50.0}});
        std::size_t at = 0;
        for (const int32_t frames : {4096, 1, 700, 33, 4096, 3000}) {
            const auto n = std::min<std::size_t>(static_cast<std::size_t>(frames), in.frames() - at);
            ASSERT_EQ(pair.block(in, at, static_cast<int32_t>(n), Buffers::kInPlace), "")
                << "block at " << at;
            at += n;
        }
        EXPECT_EQ(pair.memoryDifference(), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Delays, FastPathLimits,
                         ::testing::Values(
                             // The longest pre-delay: the history holds it and one run more, so
                             // every run reads back to the oldest sample the history keeps.
                             Limit{"HistoryNearlyFull", 65500.0, 1000.0, 3.0},
                             // The same at a rate that leaves the history a length of no round
                             // number.
                             Limit{"HistoryFull", 65532.0, 1000.0, 3.0},
                             // A 5260-sample history, so the test's 12000 frames wrap every ring.
                             Limit{"AllRingsWrap", 5000.0, 900.0, 9.0},
                             // Runs of 29 frames; diffuser stages of 3 to 15 samples.
                             Limit{"VeryLowRate", 1000.0, 25.0, 0.0},
                             // Lines of 8 samples: the per-frame path again.
                             Limit{"LinesShorterThanAnyRun", 300.0, 25.0, 0.0}),
                         [](const ::testing::TestParamInfo<Limit>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace solenne
}  // namespace quorelle
