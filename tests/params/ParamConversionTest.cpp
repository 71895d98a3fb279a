// Normalized <-> plain conversions of the parameter rows.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "params/ParamRegistry.h"
#include "params/SolenneParams.h"

using namespace quorelle;
using namespace quorelle::solenne;

namespace {

// Two parameterized suites feed worked cases through toPlain and toNormalized, and a closing test
// sends the table's rows through both in turn. A case carries its own ParamDescriptor, either
// taken from the table by row() or built on the spot to reach an edge case. row() uses the id as
// an index without a check, so it relies on the table keeping id i at position i. Logarithmic rows
// interpolate by ratio: halfway between 20 and 20000 lies 20 * sqrt(1000) = 632.46, not 10010.
const ParamDescriptor& row(uint32_t id) { return getParamDescriptors()[id]; }

// One toPlain case. A tolerance of 0.0 demands the exact number, which suits clamped and stepped
// results; logarithmic ones mostly need some room for rounding.
struct PlainCase {
    const char* what;
    ParamDescriptor row;
    double normalized;
    double plain;
    double tolerance;
};

// At namespace scope because the toggle rows are given its address and are used long after the
// expression that builds them.
const char* const kTwo[2] = {"a", "b"};

// GoogleTest finds this overload through the argument's namespace and prints the label where it
// would otherwise dump the struct's bytes.
void PrintTo(const PlainCase& c, std::ostream* os) { *os << c.what; }

class ToPlain : public testing::TestWithParam<PlainCase> {};

TEST_P(ToPlain, MapsNormalizedToPlain) {
    const PlainCase& c = GetParam();
    EXPECT_NEAR(toPlain(c.row, c.normalized), c.plain, c.tolerance) << c.what;
}

// Stepped rows round after scaling: 0.5 on a room range of 0 to 9 is 4.5 and gives 5, while 0.6 is
// 5.4 and gives 5 too. A logarithmic row needs a positive minimum and a larger maximum, so both
// ends may be replaced: with -3 to 1e-6, the minimum becomes 1e-6, the maximum is then no longer
// above it and becomes ten times that, 1e-5. The test names use the index because labels contain
// spaces and punctuation, which GoogleTest does not accept; inserting a case renumbers those after
// it.
INSTANTIATE_TEST_SUITE_P(
    Rows, ToPlain,
    testing::Values(
        PlainCase{"brightness at 0", row(kBrightness), 0.0, 20.0, 1e-9},
        PlainCase{"brightness at 1", row(kBrightness), 1.0, 20000.0, 1e-9},
        PlainCase{"brightness at 0.5", row(kBrightness), 0.5, 632.455532, 1e-5},
        PlainCase{"reverb time at 0.5", row(kReverbTime), 0.5, 1.414214, 1e-5},
        PlainCase{"low cut at 0.5", row(kLowCut), 0.5, 141.421356, 1e-5},
        PlainCase{"low cut at 1", row(kLowCut), 1.0, 1000.0, 1e-9},
        PlainCase{"high cut at 0", row(kHighCut), 0.0, 1000.0, 1e-9},
        PlainCase{"high cut at 0.5", row(kHighCut), 0.5, 4472.135955, 1e-5},
        PlainCase{"width at 0.75", row(kStereoWidth), 0.75, 150.0, 0.0},
        PlainCase{"reverb time default", row(kReverbTime), std::log(97.0) / std::log(200.0), 9.7, 1e-9},
        PlainCase{"room at 0.5 rounds half up", row(kRoomSize), 0.5, 5.0, 0.0},
        PlainCase{"room at 0.6", row(kRoomSize), 0.6, 5.0, 0.0},
        PlainCase{"spread at 0.1", row(kErSpread), 0.1, 1.0, 0.0},
        PlainCase{"spread at 1", row(kErSpread), 1.0, 10.0, 0.0},
        PlainCase{"output level at 0.5", row(kOutputLevelL), 0.5, 0.0, 0.0},
        PlainCase{"pre-delay below 0", row(kPreDelay), -0.5, 0.0, 0.0},
        PlainCase{"pre-delay above 1", row(kPreDelay), 3.0, 1000.0, 0.0},
        PlainCase{"log row with min 0 maps from 1e-6",
                  ParamDescriptor(0, "x", "", 0.0, 1.0, 0.0, kLogarithmic, 0, nullptr), 0.0, 1e-6, 0.0},
        PlainCase{"log row with max not above min maps to ten times",
                  ParamDescriptor(0, "x", "", 5.0, 5.0, 5.0, kLogarithmic, 0, nullptr), 1.0, 50.0, 1e-9},
        PlainCase{"log row with negative min",
                  ParamDescriptor(0, "x", "", -3.0, 1e-6, 0.0, kLogarithmic, 0, nullptr), 1.0, 1e-5, 1e-18},
        PlainCase{"linear row of zero width", ParamDescriptor(0, "x", "", 7.0, 7.0, 7.0, kLinear, 0, nullptr),
                  0.8, 7.0, 0.0},
        PlainCase{"stepped halves away from zero",
                  ParamDescriptor(0, "x", "", -9.0, 0.0, 0.0, kStepped, 0, nullptr), 0.5, -4.0, 0.0},
        PlainCase{"toggle below half", ParamDescriptor(0, "x", "", 2.0, 4.0, 2.0, kToggle, 2, kTwo), 0.49,
                  2.0, 0.0},
        PlainCase{"toggle at half", ParamDescriptor(0, "x", "", 2.0, 4.0, 2.0, kToggle, 2, kTwo), 0.5, 4.0,
                  0.0},
        PlainCase{"unknown kind gives min", ParamDescriptor(0, "x", "", 3.0, 9.0, 3.0, 7, 0, nullptr), 0.7,
                  3.0, 0.0}),
    [](const testing::TestParamInfo<PlainCase>& info) { return "case" + std::to_string(info.index); });

// The same layout for the other direction, with the plain value as input and the normalized one as
// the expected result.
struct NormCase {
    const char* what;
    ParamDescriptor row;
    double plain;
    double normalized;
    double tolerance;
};

void PrintTo(const NormCase& c, std::ostream* os) { *os << c.what; }

class ToNormalized : public testing::TestWithParam<NormCase> {};

TEST_P(ToNormalized, MapsPlainToNormalized) {
    const NormCase& c = GetParam();
    EXPECT_NEAR(toNormalized(c.row, c.plain), c.normalized, c.tolerance) << c.what;
}

// Plain values are clamped, and on stepped rows snapped, before scaling: room 4.4 becomes 4 and
// then 4/9. Zero-width rows must give 0 instead of dividing by zero. A toggle scales like a linear
// row here, so 1 in a range of 0 to 4 gives 0.25, although toPlain picks one of the two ends.
INSTANTIATE_TEST_SUITE_P(
    Rows, ToNormalized,
    testing::Values(NormCase{"reverb time below min", row(kReverbTime), 0.05, 0.0, 0.0},
                    NormCase{"reverb time default", row(kReverbTime), 9.7, 0.863427, 1e-6},
                    NormCase{"brightness default", row(kBrightness), 10000.0, 0.899657, 1e-6},
                    NormCase{"room 4.4 snaps to 4", row(kRoomSize), 4.4, 4.0 / 9.0, 1e-15},
                    NormCase{"room above range", row(kRoomSize), 12.0, 1.0, 0.0},
                    NormCase{"output level above range", row(kOutputLevelR), 25.0, 1.0, 0.0},
                    NormCase{"output level below range", row(kOutputLevelR), -40.0, 0.0, 0.0},
                    NormCase{"pre-delay default", row(kPreDelay), 25.0, 0.025, 1e-15},
                    NormCase{"spread default", row(kErSpread), 1.0, 0.1, 1e-15},
                    NormCase{"linear row of zero width",
                             ParamDescriptor(0, "x", "", 7.0, 7.0, 7.0, kLinear, 0, nullptr), 9.0, 0.0, 0.0},
                    NormCase{"stepped row of zero width",
                             ParamDescriptor(0, "x", "", 3.0, 3.0, 3.0, kStepped, 0, nullptr), 3.0, 0.0, 0.0},
                    NormCase{"toggle is not thresholded",
                             ParamDescriptor(0, "x", "", 0.0, 4.0, 0.0, kToggle, 2, kTwo), 1.0, 0.25, 0.0},
                    NormCase{"unknown kind gives 0",
                             ParamDescriptor(0, "x", "", 0.0, 1.0, 0.0, -1, 0, nullptr), 0.5, 0.0, 0.0}),
    [](const testing::TestParamInfo<NormCase>& info) { return "case" + std::to_string(info.index); });

// Every row: the normalized defaults the host sees, and the round trip a state load relies on.
TEST(Conversions, RoundTripClampsSnapsAndReproducesInRangeValues) {
    // In table order. Brightness, for instance, is ln(10000/20) / ln(20000/20) = 0.899657. Rows
    // past the fourteen listed are zero-initialized, which matches defaults that sit at their
    // minimum.
    const double expectedDefaults[kNumParams] = {0.025, 0.75, 0.899657, 0.863427, 0.4, 0.6, 1.0,
                                                 0.1,   0.5,  0.5,      0.0,      1.0, 0.5, 0.0};
    for (int32_t i = 0; i < kNumParams; ++i) {
        const ParamDescriptor& r = getParamDescriptors()[i];
        SCOPED_TRACE(r.name);
        EXPECT_NEAR(toNormalized(r, r.defaultValue), expectedDefaults[i], 1e-6);
        // The tolerance grows with the range, to about 2e-5 for a maximum of 20000.
        EXPECT_NEAR(toPlain(r, toNormalized(r, r.defaultValue)), r.defaultValue, 1e-9 * (1 + r.maxValue));
        // Ten times the maximum plus one lies above the range in every row, since no maximum is
        // negative; it must come back as exactly the maximum.
        EXPECT_EQ(toPlain(r, toNormalized(r, r.maxValue * 10 + 1)), r.maxValue);
        EXPECT_NEAR(toPlain(r, toNormalized(r, r.minValue - 100)), r.minValue, 1e-12);
    }
    // Snapping survives the round trip: 3.4 becomes 3, is stored as 3/9 and returns as 3.
    EXPECT_EQ(toPlain(row(kRoomSize), toNormalized(row(kRoomSize), 3.4)), 3.0);
    EXPECT_EQ(toPlain(row(kBrightness), toNormalized(row(kBrightness), 5.0)), 20.0);
}

}  // namespace
