// The processor's state stream: the exact bytes it saves and how it loads.

#include <cmath>
#include <limits>

#include "PluginFixture.h"

using namespace Steinberg;
using namespace plugintest;

namespace {

// The 92 bytes are a 4-byte version, a 4-byte value count, ten 8-byte doubles and a 4-byte program
// index: 4 + 4 + 80 + 4. Numbers are little-endian, so the double 25.0 (0x4039000000000000) ends
// in 0x39, 0x40. The bytes are spelled out by hand because a save and a load that changed together
// would still agree with each other.
TEST(ProcessorState, FreshProcessorSavesTheDefault92Bytes) {
    auto p = makeProcessor(0);
    const std::vector<uint8_t> state = p->saveState();
    ASSERT_EQ(state.size(), 92u);
    const uint8_t header[8] = {2, 0, 0, 0, 10, 0, 0, 0};
    EXPECT_EQ(std::memcmp(state.data(), header, 8), 0);
    const uint8_t twentyFive[8] = {0, 0, 0, 0, 0, 0, 0x39, 0x40};
    EXPECT_EQ(std::memcmp(state.data() + 8, twentyFive, 8), 0);
    EXPECT_EQ(stateValues(state), defaultValues());
    const uint8_t program[4] = {0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(state.data() + 88, program, 4), 0);
}

// One stream, the result its load must return, and the ten values the processor must hold
// afterwards. A failing load has expected values too, since it can change some of them first.
struct LoadCase {
    const char* what;
    std::vector<uint8_t> stream;
    tresult expected;
    std::vector<double> after;  ///< plain values after the load
};

std::vector<double> with(std::vector<double> v, size_t i, double x) {
    v[i] = x;
    return v;
}

std::vector<uint8_t> truncated(std::vector<uint8_t> bytes, size_t keep) {
    bytes.resize(keep);
    return bytes;
}

// Values are applied one by one as they are read, so an early end keeps those already complete.
// Cut at 8 + 16 + 5 = 29 bytes, the stream yields 100 and 50; the third value stays at its default
// 10000 and the load returns kResultFalse. A missing program index alone is no failure.
TEST(ProcessorState, LoadsClampsSnapsAndKeepsWhatATruncatedStreamHeld) {
    const std::vector<double> other = {100, 50, 2000, 3.5, 10, 90, 2, 7, -6, 6};
    const std::vector<double> defaults = defaultValues();
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const LoadCase cases[] = {
        {"version 2 with program index", makeState(2, 10, other), kResultOk, other},
        {"version 1 without program index", makeState(1, 10, other, false), kResultOk, other},
        {"version 2 missing its program index", makeState(2, 10, other, false), kResultOk, other},
        {"pre-delay 5000 clamps to 1000", makeState(2, 10, with(other, 0, 5000)), kResultOk,
         with(other, 0, 1000)},
        {"room 3.4 snaps to 3", makeState(2, 10, with(other, 6, 3.4)), kResultOk, with(other, 6, 3)},
        {"brightness 5 rises to 20", makeState(2, 10, with(other, 2, 5)), kResultOk, with(other, 2, 20)},
        {"twelve values: first ten apply",
         makeState(2, 12,
                   [&] {
                       auto v = other;
                       v.push_back(1);
                       v.push_back(2);
                       return v;
                   }()),
         kResultOk, other},
        {"four values change four",
         makeState(2, 4, {1, 2, 30, 4}),
         kResultOk,
         {1, 2, 30, 4, 40, 60, 9, 1, 0, 0}},
        {"negative count reads nothing", makeState(2, -3, {}), kResultOk, defaults},
        {"empty stream", {}, kResultFalse, defaults},
        {"ends inside the version", {2, 0}, kResultFalse, defaults},
        {"ends before the count", truncated(makeState(2, 10, other), 6), kResultFalse, defaults},
        {"ends inside the third value",
         truncated(makeState(2, 10, other), 8 + 8 * 2 + 5),
         kResultFalse,
         {100, 50, 10000, 9.7, 40, 60, 9, 1, 0, 0}},
        {"not-a-number keeps the value", makeState(2, 10, with(other, 3, nan)), kResultOk,
         with(other, 3, 9.7)},
        {"infinities clamp to the ends", makeState(2, 10, with(with(other, 0, inf), 8, -inf)), kResultOk,
         with(with(other, 0, 1000), 8, -18)},
    };
    for (const LoadCase& c : cases) {
        // Each case needs a fresh processor, because the expected values mix loaded numbers with
        // defaults.
        auto p = makeProcessor();
        EXPECT_EQ(p->loadState(c.stream), c.expected) << c.what;
        const auto values = stateValues(p->saveState());
        // The size check must be fatal, as the loop below indexes ten entries.
        ASSERT_EQ(values.size(), 10u);
        for (size_t i = 0; i < 10; ++i) EXPECT_NEAR(values[i], c.after[i], 1e-9) << c.what << ", value " << i;
    }
}

TEST(ProcessorState, SaveThenLoadReproducesEveryValue) {
    std::mt19937 rng(11);
    for (int round = 0; round < 20; ++round) {
        std::vector<double> values(10);
        std::uniform_real_distribution<double> unit(0, 1);
        // Each formula stays inside its parameter's range, so neither clamping nor snapping alters
        // a value. Rows 2 and 3 are spread logarithmically, 20 to 20000 and 0.1 to 20; rows 6 and
        // 7 are whole numbers, 0 to 9 and 0 to 10.
        values[0] = 1000 * unit(rng);
        values[1] = 100 * unit(rng);
        values[2] = 20 * std::pow(1000.0, unit(rng));
        values[3] = 0.1 * std::pow(200.0, unit(rng));
        values[4] = 100 * unit(rng);
        values[5] = 100 * unit(rng);
        values[6] = std::floor(10 * unit(rng));
        values[7] = std::floor(11 * unit(rng));
        values[8] = -18 + 36 * unit(rng);
        values[9] = -18 + 36 * unit(rng);
        auto a = makeProcessor(0);
        ASSERT_EQ(a->loadState(makeState(2, 10, values)), kResultOk);
        auto b = makeProcessor(0);
        ASSERT_EQ(b->loadState(a->saveState()), kResultOk);
        const auto restored = stateValues(b->saveState());
        // The tolerance grows with the value: about 1e-9 near 0 and 2e-5 near 20000. The stepped
        // rows 6 and 7 must come back exactly.
        for (size_t i = 0; i < 10; ++i)
            EXPECT_NEAR(restored[i], values[i], 1e-9 * (1 + std::fabs(values[i])));
        EXPECT_EQ(restored[6], values[6]);
        EXPECT_EQ(restored[7], values[7]);
    }
}

// A state loaded into a fresh instance gives the same sound as the instance it came from.
TEST(ProcessorState, RestoredInstanceSoundsTheSame) {
    auto a = makeProcessor();
    ASSERT_EQ(a->loadState(makeState(2, 10, {40, 90, 6000, 1.2, 30, 100, 4, 3, -3, 2})), kResultOk);
    auto b = makeProcessor();
    ASSERT_EQ(b->loadState(a->saveState()), kResultOk);
    // Both instances get the same input in the same block size, so a difference in the output can
    // only come from the restored state.
    const Signal in{noise(6000, 21), noise(6000, 22)};
    const Signal outA = render32(*a, in, 300);
    const Signal outB = render32(*b, in, 300);
    EXPECT_TRUE(sameSamples(outA.l, outB.l));
    EXPECT_TRUE(sameSamples(outA.r, outB.r));
}

}  // namespace
