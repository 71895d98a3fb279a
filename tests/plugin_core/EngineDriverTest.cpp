// The driver every plug-in format uses: values limited to their rows, the
// changed values to the engine by id in table order before each block, one
// engine call per block and none for an empty one.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "plugin_core/EngineDriver.h"

using quorelle::EngineDriver;
using quorelle::ParamDescriptor;
using quorelle::QrDspEngine;

namespace {

/// An engine that only records what it is asked to do.
class RecordingEngine : public QrDspEngine {
public:
    void prepare(double, int32_t) override {}
    void reset() override {}
    // Appends every call, repeats included, so the tests can check both the order of the values
    // and that none was sent twice.
    void setParameter(uint32_t id, double plainValue) override { stored.emplace_back(id, plainValue); }
    // Keeps only the pointers and the frame count. It neither reads the input nor writes the
    // output, so the buffers can stay all zero.
    void process(const float* inL, const float* inR, float* outL, float* outR, int32_t numSamples) override {
        calls.push_back({inL, inR, outL, outR, numSamples});
    }

    struct Call {
        // The addresses are kept so that a test can tell whether the driver passed on the caller's
        // own buffers or substituted others.
        const float *inL, *inR;
        float *outL, *outR;
        int32_t frames;
    };
    std::vector<std::pair<uint32_t, double>> stored;
    std::vector<Call> calls;
};

// Ids that differ from the rows' positions, so that pushing by position shows.
const ParamDescriptor kRows[] = {
    {7, "Time", "ms", 0.0, 1000.0, 25.0, quorelle::kLinear, 0, nullptr},
    {3, "Frequency", "Hz", 20.0, 20000.0, 9.7, quorelle::kLogarithmic, 0, nullptr},
    {5, "Room", "", 0.0, 9.0, 9.0, quorelle::kStepped, 0, nullptr},
};

// Compares bit patterns because == treats 0.0 and -0.0 as equal and a NaN as unequal to itself.
// The tests need the opposite in both cases.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(EngineDriver, StoresValuesWithinTheirRowsAndNotANumberAsTheDefault) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        int32_t index;
        double given;
        double stored;
    };
    // The index is a row's position and not its id: index 1 is the row with id 3 and a range of 20
    // to 20000. That row's default, 9.7, lies below its own minimum, so the NaN case also shows
    // that the default is stored as it stands, without being limited.
    const Case cases[] = {
        {"in range, exactly as given", 1, 1234.5678901234567, 1234.5678901234567},
        {"the lower end", 1, 20.0, 20.0},
        {"the upper end", 0, 1000.0, 1000.0},
        {"below the range", 1, 19.999999, 20.0},
        {"above the range", 0, 1000.5, 1000.0},
        {"minus infinity", 2, -inf, 0.0},
        {"plus infinity", 2, inf, 9.0},
        {"not a number", 1, std::nan(""), 9.7},
        {"not a number, negative", 0, -std::nan(""), 25.0},
    };
    for (const Case& c : cases) {
        // A new driver for each case keeps a value stored by one case from satisfying the next.
        EngineDriver driver(kRows, 3);
        driver.setPlain(c.index, c.given);
        EXPECT_TRUE(sameBits(driver.plain(c.index), c.stored))
            << c.what << ": " << driver.plain(c.index) << ", not " << c.stored;
    }

    EngineDriver driver(kRows, 3);
    // Covers the position just before the rows, the one just after them and one far beyond. The
    // loop below confirms that no row moved from its default.
    for (int32_t index : {-1, 3, 1000}) driver.setPlain(index, 1.0);  // ignored
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(driver.plain(i), kRows[i].defaultValue) << i;
}

// The engine gets, by id in table order, the values that changed since it
// last received one (in their bits, after limiting): all of them at first,
// and again when asked to (a state load, a program change).
TEST(EngineDriver, EachBlockHandsTheChangedValuesByIdInTableOrderThenCallsTheEngineOnce) {
    // One driver serves all the cases, so each case starts from the values and change marks the
    // one before it left. Reordering, adding or removing a case alters what the later ones must
    // expect.
    EngineDriver driver(kRows, 3);
    RecordingEngine engine;
    float inL[8] = {}, inR[8] = {}, outL[8] = {}, outR[8] = {};
    using Stored = std::vector<std::pair<uint32_t, double>>;
    // The change is a plain function pointer, so the lambdas cannot capture anything and work only
    // on the driver passed to them.
    struct Case {
        const char* what;
        void (*change)(EngineDriver&);
        int32_t frames;
        Stored stored;
    };
    // A change is noted when a value is stored, not found by comparing at the block: going from 30
    // to 50 and back to 30 still sends 30. Limiting comes first, so 99 is sent as 9, and a later
    // 12 also becomes 9 and sends nothing. Blocks of 0 or -5 frames still deliver pending values.
    // The last case moves from 1.0 to -0.0 and checks that the sign survives limiting at 0.0.
    const Case cases[] = {
        {"the first block: every value", [](EngineDriver&) {}, 8, {{7, 25.0}, {3, 9.7}, {5, 9.0}}},
        {"nothing changed", [](EngineDriver&) {}, 8, {}},
        {"the same values again",
         [](EngineDriver& d) {
             d.setPlain(0, 25.0);
             d.setPlain(2, 9.0);
         },
         8,
         {}},
        {"one value", [](EngineDriver& d) { d.setPlain(2, 4.0); }, 1, {{5, 4.0}}},
        {"two, in table order",
         [](EngineDriver& d) {
             d.setPlain(2, 5.0);
             d.setPlain(0, 30.0);
         },
         8,
         {{7, 30.0}, {5, 5.0}}},
        {"changed and back before the block: handed over again",
         [](EngineDriver& d) {
             d.setPlain(0, 50.0);
             d.setPlain(0, 30.0);
         },
         8,
         {{7, 30.0}}},
        {"beyond the range, where it already is",
         [](EngineDriver& d) {
             d.setPlain(0, 30.0);
             d.setPlain(2, 99.0);
         },
         8,
         {{5, 9.0}}},
        {"the same beyond the range", [](EngineDriver& d) { d.setPlain(2, 12.0); }, 8, {}},
        {"an empty block hands them over too", [](EngineDriver& d) { d.setPlain(0, 1.0); }, 0, {{7, 1.0}}},
        {"all again on request",
         [](EngineDriver& d) { d.markAllChanged(); },
         -5,
         {{7, 1.0}, {3, 9.7}, {5, 9.0}}},
        {"negative zero is another value", [](EngineDriver& d) { d.setPlain(0, -0.0); }, 8, {{7, -0.0}}},
    };
    for (const Case& c : cases) {
        // Only the recordings are cleared between cases. The driver keeps its state on purpose.
        engine.stored.clear();
        engine.calls.clear();
        c.change(driver);
        // The return value tells whether the engine was run, so it must be false for zero or
        // negative frame counts even when values were handed over.
        EXPECT_EQ(driver.runBlock(engine, inL, inR, outL, outR, c.frames), c.frames > 0) << c.what;
        // Stops on a count mismatch, because the loop below indexes both lists by the expected
        // size.
        ASSERT_EQ(engine.stored.size(), c.stored.size()) << c.what;
        for (size_t i = 0; i < c.stored.size(); ++i) {
            EXPECT_EQ(engine.stored[i].first, c.stored[i].first) << c.what;
            EXPECT_TRUE(sameBits(engine.stored[i].second, c.stored[i].second)) << c.what;
        }
        ASSERT_EQ(engine.calls.size(), c.frames > 0 ? 1u : 0u) << c.what;
        if (c.frames > 0) {
            const auto& call = engine.calls[0];
            EXPECT_EQ(call.frames, c.frames);
            // The four pointers must arrive unchanged and in the right places, which would reveal
            // swapped channels or an intermediate copy.
            EXPECT_TRUE(call.inL == inL && call.inR == inR && call.outL == outL && call.outR == outR);
        }
    }
}

}  // namespace
