// The processor's state stream: the exact bytes it saves and how it loads.

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>

#include "PluginFixture.h"
#include "params/FactoryPresets.h"

using namespace Steinberg;
using namespace plugintest;

namespace {

TEST(ProcessorState, FreshProcessorSavesTheDefault148Bytes) {
    auto p = makeProcessor(0);
    const std::vector<uint8_t> state = p->saveState();
    ASSERT_EQ(state.size(), 148u);
    const uint8_t header[8] = {2, 0, 0, 0, 17, 0, 0, 0};
    EXPECT_EQ(std::memcmp(state.data(), header, 8), 0);
    const uint8_t twentyFive[8] = {0, 0, 0, 0, 0, 0, 0x39, 0x40};
    EXPECT_EQ(std::memcmp(state.data() + 8, twentyFive, 8), 0);
    EXPECT_EQ(stateValues(state), defaultValues());
    const uint8_t program[4] = {0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(state.data() + 120, program, 4), 0);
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

// Each case loads into a processor whose every value had been moved away from
// its default. A complete stream with fewer values than rows was saved before
// the later rows existed (Solenne 1.0 saved ten): those rows go to their
// defaults, while a row of the first ten that a stream lacks keeps its value.
// A stream that ends early changes only what it held.
TEST(ProcessorState, LoadsClampsSnapsAndKeepsWhatATruncatedStreamHeld) {
    const std::vector<double> moved = {300, 20, 3000, 2.0, 80, 20, 5, 4, 3, -3, 200, 5000, 150, 50, 1, 12, 7};
    const std::vector<double> movedTen(moved.begin(), moved.begin() + 10);
    const std::vector<double> movedLater(moved.begin() + 10, moved.end());
    const std::vector<double> other = {100, 50, 2000, 3.5, 10, 90, 2, 7, -6, 6};
    const std::vector<double> otherLater = {400, 2000, 30, 80, 1, 6, 3};
    const std::vector<double> neutral = laterDefaults();
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const LoadCase cases[] = {
        {"version 2 with program index", makeState(2, 10, other), kResultOk, joined(other, neutral)},
        {"version 1 without program index", makeState(1, 10, other, false), kResultOk,
         joined(other, neutral)},
        {"version 2 missing its program index", makeState(2, 10, other, false), kResultOk,
         joined(other, neutral)},
        {"pre-delay 5000 clamps to 1000", makeState(2, 10, with(other, 0, 5000)), kResultOk,
         joined(with(other, 0, 1000), neutral)},
        {"room 3.4 snaps to 3", makeState(2, 10, with(other, 6, 3.4)), kResultOk,
         joined(with(other, 6, 3), neutral)},
        {"brightness 5 rises to 20", makeState(2, 10, with(other, 2, 5)), kResultOk,
         joined(with(other, 2, 20), neutral)},
        {"seventeen values: all apply", makeState(2, 17, joined(other, otherLater)), kResultOk,
         joined(other, otherLater)},
        {"fourteen values, as 1.1 saved them: the three after them are neutral",
         makeState(2, 14, joined(other, {400, 2000, 30, 80})), kResultOk,
         joined(other, {400, 2000, 30, 80, 0, 0, 0})},
        {"low cut 5 rises to 20, high cut 30000 falls to 20000, ducking 30 to 24, sync 20 to 12",
         makeState(2, 17, joined(other, {5, 30000, 30, 80, 1, 30, 20})), kResultOk,
         joined(other, {20, 20000, 30, 80, 1, 24, 12})},
        {"nineteen values: first seventeen apply",
         makeState(2, 19, joined(joined(other, otherLater), {1, 2})), kResultOk, joined(other, otherLater)},
        {"twelve values: twelve apply, the others are neutral", makeState(2, 12, joined(other, {400, 2000})),
         kResultOk, joined(other, {400, 2000, 100, 0, 0, 0, 0})},
        {"four values change four, the first ten's others stay", makeState(2, 4, {1, 2, 30, 4}), kResultOk,
         joined({1, 2, 30, 4, 80, 20, 5, 4, 3, -3}, neutral)},
        {"negative count reads nothing", makeState(2, -3, {}), kResultOk, joined(movedTen, neutral)},
        {"empty stream", {}, kResultFalse, moved},
        {"ends inside the version", {2, 0}, kResultFalse, moved},
        {"ends before the count", truncated(makeState(2, 10, other), 6), kResultFalse, moved},
        {"ends inside the third value", truncated(makeState(2, 10, other), 8 + 8 * 2 + 5), kResultFalse,
         joined({100, 50, 3000, 2.0, 80, 20, 5, 4, 3, -3}, movedLater)},
        {"ends inside the twelfth value",
         truncated(makeState(2, 17, joined(other, otherLater)), 8 + 8 * 11 + 3), kResultFalse,
         joined(other, {400, 5000, 150, 50, 1, 12, 7})},
        {"not-a-number keeps the value", makeState(2, 10, with(other, 3, nan)), kResultOk,
         joined(with(other, 3, 2.0), neutral)},
        {"infinities clamp to the ends", makeState(2, 10, with(with(other, 0, inf), 8, -inf)), kResultOk,
         joined(with(with(other, 0, 1000), 8, -18), neutral)},
    };
    for (const LoadCase& c : cases) {
        auto p = makeProcessor();
        ASSERT_EQ(p->loadState(makeState(2, 17, moved)), kResultOk);
        EXPECT_EQ(p->loadState(c.stream), c.expected) << c.what;
        const auto values = stateValues(p->saveState());
        ASSERT_EQ(values.size(), c.after.size()) << c.what;
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_NEAR(values[i], c.after[i], 1e-9 * (1 + std::fabs(c.after[i])))
                << c.what << ", value " << i;
    }
}

TEST(ProcessorState, SaveThenLoadReproducesEveryValue) {
    std::mt19937 rng(11);
    for (int round = 0; round < 20; ++round) {
        std::vector<double> values(17);
        std::uniform_real_distribution<double> unit(0, 1);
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
        values[10] = 20 * std::pow(50.0, unit(rng));
        values[11] = 1000 * std::pow(20.0, unit(rng));
        values[12] = 200 * unit(rng);
        values[13] = 100 * unit(rng);
        values[14] = std::floor(2 * unit(rng));
        values[15] = 24 * unit(rng);
        values[16] = std::floor(13 * unit(rng));
        auto a = makeProcessor(0);
        ASSERT_EQ(a->loadState(makeState(2, 17, values)), kResultOk);
        auto b = makeProcessor(0);
        ASSERT_EQ(b->loadState(a->saveState()), kResultOk);
        const auto restored = stateValues(b->saveState());
        ASSERT_EQ(restored.size(), values.size());
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_NEAR(restored[i], values[i], 1e-9 * (1 + std::fabs(values[i])));
        EXPECT_EQ(restored[6], values[6]);
        EXPECT_EQ(restored[7], values[7]);
    }
}

std::vector<uint8_t> fixture(const char* name) {
    const std::string path = std::string(SOLENNE_SOURCE_DIR) + "/tests/fixtures/" + name;
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << "cannot read " << path;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// What Solenne 1.0 made of a state: it read the version and the count, then
/// `count` values, of which it applied the first ten and dropped the rest,
/// then from version 2 on the program index; a stream that ended early failed.
struct ReadBy10 {
    bool ok = false;
    std::vector<double> values;  ///< the ten it applied
    bool hasProgram = false;
    int32_t program = -1;
    size_t bytesRead = 0;
};

ReadBy10 readBy10(const std::vector<uint8_t>& bytes) {
    ReadBy10 r;
    size_t at = 0;
    auto take = [&](void* to, size_t n) {
        if (at + n > bytes.size()) return false;
        std::memcpy(to, bytes.data() + at, n);
        at += n;
        return true;
    };
    int32_t version = 0, count = 0;
    if (!take(&version, 4) || !take(&count, 4)) return r;
    for (int32_t i = 0; i < count; ++i) {
        double v = 0;
        if (!take(&v, 8)) return r;
        if (i < 10) r.values.push_back(v);
    }
    r.ok = true;
    if (version >= 2) r.hasProgram = take(&r.program, 4);
    r.bytesRead = at;
    return r;
}

const std::vector<double>& slapBackTen() {
    static const std::vector<double> ten = [] {
        std::vector<double> v;
        for (const auto& setting : quorelle::solenne::getFactoryPresetList()[9].settings)
            if (v.size() < 10) v.push_back(setting.second);
        return v;
    }();
    return ten;
}

// processor-state-1.0.bin is the processor's state in the "[FP] Slap-Back"
// preset file Solenne 1.0 installed: ten values. Loaded into an instance whose
// values had all been moved, it sets its ten and leaves the parameters 1.0
// did not have at their defaults.
TEST(ProcessorState, AStateFrom10LoadsWithTheLaterParametersNeutral) {
    const std::vector<uint8_t> old = fixture("processor-state-1.0.bin");
    ASSERT_EQ(old.size(), 92u);
    const std::vector<double> ten = stateValues(old);
    ASSERT_EQ(ten.size(), 10u);
    for (size_t i = 0; i < 10; ++i) EXPECT_NEAR(ten[i], slapBackTen()[i], 1e-9) << "value " << i;

    auto p = makeProcessor();
    ASSERT_EQ(p->loadState(
                  makeState(2, 17, {300, 20, 3000, 2.0, 80, 20, 5, 4, 3, -3, 200, 5000, 150, 50, 1, 12, 7})),
              kResultOk);
    ASSERT_EQ(p->loadState(old), kResultOk);
    const auto values = stateValues(p->saveState());
    const std::vector<double> expected = joined(ten, laterDefaults());
    ASSERT_EQ(values.size(), expected.size());
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_NEAR(values[i], expected[i], 1e-9 * (1 + std::fabs(expected[i]))) << "value " << i;
}

// processor-state-1.1.bin holds the same ten followed by Low Cut 150 Hz, High
// Cut 8000 Hz, Width 150 % and Modulation 25 %; processor-state-1.2.bin those
// fourteen and Freeze On, Ducking 6 dB and PreDelay Sync 1/8. Read as 1.0
// reads a state, they and every state saved now give their first ten and
// their program index, and the reader ends where the stream does.
TEST(ProcessorState, AStateSavedNowReadsIn10AsItsFirstTen) {
    for (const auto& [file, size] : {std::pair<const char*, size_t>{"processor-state-1.1.bin", 124u},
                                     std::pair<const char*, size_t>{"processor-state-1.2.bin", 148u}}) {
        SCOPED_TRACE(file);
        const std::vector<uint8_t> now = fixture(file);
        ASSERT_EQ(now.size(), size);
        const ReadBy10 fromFile = readBy10(now);
        ASSERT_TRUE(fromFile.ok);
        EXPECT_EQ(fromFile.values, readBy10(fixture("processor-state-1.0.bin")).values);
        EXPECT_TRUE(fromFile.hasProgram);
        EXPECT_EQ(fromFile.program, 0);
        EXPECT_EQ(fromFile.bytesRead, now.size());
    }

    auto p = makeProcessor();
    const std::vector<double> values = {300, 20,  3000, 2.0, 80, 20, 5,  4, 3,
                                        -3,  200, 5000, 150, 50, 1,  12, 7};
    ASSERT_EQ(p->loadState(makeState(2, 17, values)), kResultOk);
    const std::vector<uint8_t> saved = p->saveState();
    const ReadBy10 fromSave = readBy10(saved);
    ASSERT_TRUE(fromSave.ok);
    ASSERT_EQ(fromSave.values.size(), 10u);
    for (size_t i = 0; i < 10; ++i)
        EXPECT_NEAR(fromSave.values[i], values[i], 1e-9 * (1 + std::fabs(values[i]))) << i;
    EXPECT_TRUE(fromSave.hasProgram);
    EXPECT_EQ(fromSave.program, 0);
    EXPECT_EQ(fromSave.bytesRead, saved.size());
}

// A state saved now loads and saves again unchanged.
TEST(ProcessorState, AStateSavedNowLoadsAndSavesAgainUnchanged) {
    const std::vector<uint8_t> now = fixture("processor-state-1.2.bin");
    auto a = makeProcessor();
    ASSERT_EQ(a->loadState(now), kResultOk);
    const std::vector<uint8_t> saved = a->saveState();
    ASSERT_EQ(saved.size(), now.size());
    EXPECT_EQ(std::memcmp(saved.data(), now.data(), 8), 0) << "version and count";
    const std::vector<double> expected = stateValues(now), values = stateValues(saved);
    ASSERT_EQ(values.size(), 17u);
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_NEAR(values[i], expected[i], 1e-9 * (1 + std::fabs(expected[i]))) << "value " << i;
    auto b = makeProcessor();
    ASSERT_EQ(b->loadState(saved), kResultOk);
    EXPECT_EQ(b->saveState(), saved);
}

// A state of 1.1 (fourteen values) loads with the rows after them neutral;
// saved again it holds every row, and that loads and saves again unchanged.
TEST(ProcessorState, AStateOf11LoadsAndSavesAgainUnchanged) {
    const std::vector<uint8_t> earlier = fixture("processor-state-1.1.bin");
    auto a = makeProcessor();
    ASSERT_EQ(a->loadState(earlier), kResultOk);
    const std::vector<uint8_t> saved = a->saveState();
    ASSERT_EQ(saved.size(), 148u);
    std::vector<double> expected = stateValues(earlier);
    ASSERT_EQ(expected.size(), 14u);
    expected.insert(expected.end(), {0, 0, 0});
    const std::vector<double> values = stateValues(saved);
    ASSERT_EQ(values.size(), expected.size());
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_NEAR(values[i], expected[i], 1e-9 * (1 + std::fabs(expected[i]))) << "value " << i;
    auto b = makeProcessor();
    ASSERT_EQ(b->loadState(saved), kResultOk);
    EXPECT_EQ(b->saveState(), saved);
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
