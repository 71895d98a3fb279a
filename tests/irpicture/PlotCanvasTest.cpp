// Plot geometry: where values land, which ticks appear and how they read, and
// the order of the level colours.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "irpicture/PlotCanvas.h"

namespace solenne_cli {
namespace {

// Checks the plotting helpers as plain arithmetic, with nothing drawn. Values go through the
// linear and logarithmic scales to pixels and back, tick positions and their label text are
// compared with written-out tables, and the level colours are sampled across their range. The
// tests share no state and can run in any order. In the table below a scale lists its low and high
// value, then the pixel of each, so an upside-down axis just has the larger pixel first: -30 dB
// lands at 392 - 60/90 * 304 = 189.33.
TEST(LinearScaleTest, MapsBothWaysIncludingReversedSpans) {
    struct Case {
        LinearScale scale;
        double value;
        double pixel;
    };
    const Case cases[] = {
        {{0.0, 2.5, 80.0, 560.0}, 0.0, 80.0},       // time axis, left end
        {{0.0, 2.5, 80.0, 560.0}, 2.5, 560.0},      // right end
        {{0.0, 2.5, 80.0, 560.0}, 1.25, 320.0},     // middle
        {{-90.0, 0.0, 392.0, 88.0}, 0.0, 88.0},     // dB axis: 0 dB at the top
        {{-90.0, 0.0, 392.0, 88.0}, -90.0, 392.0},  // floor at the bottom
        {{-90.0, 0.0, 392.0, 88.0}, -30.0, 189.333333333333333},
        {{-90.0, 0.0, 392.0, 88.0}, -100.0, 425.777777777777778},  // below the range: beyond the span
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.scale.toPixel(c.value), c.pixel, 1e-9) << c.value;
        EXPECT_NEAR(c.scale.toValue(c.pixel), c.value, 1e-9) << c.pixel;
    }
}

// The low end sits at the larger pixel, so frequency rises up the picture. 200 Hz is one of three
// decades above 20 Hz, hence a third of the way, at about 712.67.
TEST(LogScaleTest, EqualRatiosTakeEqualDistances) {
    const LogScale f{20.0, 20000.0, 830.0, 478.0};
    EXPECT_NEAR(f.toPixel(20.0), 830.0, 1e-9);
    EXPECT_NEAR(f.toPixel(20000.0), 478.0, 1e-9);
    // Three decades over 352 pixels.
    EXPECT_NEAR(f.toPixel(200.0), 830.0 - 352.0 / 3.0, 1e-9);
    EXPECT_NEAR(f.toPixel(2000.0), 830.0 - 2.0 * 352.0 / 3.0, 1e-9);
    for (double hz : {31.5, 440.0, 1000.0, 12345.0}) {
        // The tolerance is relative because an inverse through an exponential has an error that
        // grows with the frequency itself.
        EXPECT_NEAR(f.toValue(f.toPixel(hz)), hz, hz * 1e-12);
    }
}

// The step is the smallest of 1, 2 or 5 times a power of ten that keeps the count within the
// limit. From 0 to 2.5, a step of 0.5 needs six ticks, so a limit of 5 moves on to a step of 1 and
// leaves 2.5 without a tick.
TEST(TicksTest, OneTwoFiveStepsWithinTheLimit) {
    const struct {
        double lo;
        double hi;
        int maxTicks;
        std::vector<double> expected;
    } table[] = {
        {0.0, 2.5, 11, {0.0, 0.5, 1.0, 1.5, 2.0, 2.5}},
        {0.0, 2.5, 6, {0.0, 0.5, 1.0, 1.5, 2.0, 2.5}},
        {0.0, 2.5, 5, {0.0, 1.0, 2.0}},
        {-90.0, 0.0, 10, {-90, -80, -70, -60, -50, -40, -30, -20, -10, 0}},
        {-0.33, 0.33, 5, {-0.2, 0.0, 0.2}},  // a step of 0.1 would give 7
        {0.0, 0.05, 6, {0.0, 0.01, 0.02, 0.03, 0.04, 0.05}},
        {0.0, 30.0, 11, {0, 5, 10, 15, 20, 25, 30}},
    };
    for (const auto& c : table) {
        const std::vector<double> ticks = linearTicks(c.lo, c.hi, c.maxTicks);
        // Fatal on a mismatch, since the loop below indexes both vectors by the same i.
        ASSERT_EQ(ticks.size(), c.expected.size()) << c.lo << ".." << c.hi << " max " << c.maxTicks;
        for (std::size_t i = 0; i < ticks.size(); ++i) EXPECT_NEAR(ticks[i], c.expected[i], 1e-12);
    }
}

TEST(TicksTest, EmptyRangeGivesNoTicks) {
    EXPECT_TRUE(linearTicks(1.0, 1.0, 5).empty());
    EXPECT_TRUE(linearTicks(2.0, 1.0, 5).empty());
    // A logarithmic axis cannot start at zero, so this range counts as empty too.
    EXPECT_TRUE(logTicks(0.0, 100.0).empty());
}

TEST(TicksTest, LogTicksOneTwoFivePerDecade) {
    const std::vector<double> expected = {20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000};
    // Both ends are inside the range: 20 itself must appear, and the next candidate, 50000, lies
    // above 24000.
    const std::vector<double> ticks = logTicks(20.0, 24000.0);
    ASSERT_EQ(ticks.size(), expected.size());
    for (std::size_t i = 0; i < ticks.size(); ++i) EXPECT_NEAR(ticks[i], expected[i], expected[i] * 1e-12);
}

TEST(LabelTest, TickAndFrequencyText) {
    const struct {
        double value;
        double step;
        const char* text;
    } ticks[] = {
        {2.0, 1.0, "2"},      {1.5, 0.5, "1.5"},    {0.25, 0.05, "0.25"}, {-0.3, 0.1, "-0.3"},
        {-1e-17, 0.1, "0.0"}, {-90.0, 10.0, "-90"}, {0.0, 0.01, "0.00"},
    };
    // The step sets the number of decimals, so 0 reads "0.00" at a step of 0.01, and a rounding
    // remnant such as -1e-17 must not show a minus sign.
    for (const auto& t : ticks) EXPECT_EQ(tickLabel(t.value, t.step), t.text);

    const struct {
        double hz;
        const char* text;
    } frequencies[] = {{20, "20"}, {500, "500"}, {1000, "1k"}, {2500, "2.5k"}, {20000, "20k"}};
    for (const auto& f : frequencies) EXPECT_EQ(frequencyLabel(f.hz), f.text);
}

// The colour map must order levels by lightness alone, from dark to light, so
// a louder cell never looks darker than a quieter one.
TEST(LevelColourTest, LuminanceRisesStrictlyFromDarkToLight) {
    // Below any luminance, so the first sample passes the strict comparison even if it is pure
    // black.
    double previous = -1.0;
    for (int i = 0; i <= 1000; ++i) {
        const Rgb c = levelColour(i / 1000.0);
        for (double component : {c.r, c.g, c.b}) {
            ASSERT_GE(component, 0.0);
            ASSERT_LE(component, 1.0);
        }
        const double y = relativeLuminance(c);
        ASSERT_GT(y, previous) << "at t = " << i / 1000.0;
        previous = y;
    }
    EXPECT_LT(relativeLuminance(levelColour(0.0)), 0.03);
    EXPECT_GT(relativeLuminance(levelColour(1.0)), 0.8);
}

TEST(LevelColourTest, HasHueNotJustGrey) {
    const Rgb mid = levelColour(0.5);
    // The gap between the largest and smallest component is zero for a grey.
    const double spread = std::max({mid.r, mid.g, mid.b}) - std::min({mid.r, mid.g, mid.b});
    EXPECT_GT(spread, 0.2);
}

TEST(LevelColourTest, OutOfRangeClamps) {
    const Rgb low = levelColour(0.0);
    const Rgb below = levelColour(-3.0);
    const Rgb high = levelColour(1.0);
    const Rgb above = levelColour(7.0);
    EXPECT_DOUBLE_EQ(below.g, low.g);
    EXPECT_DOUBLE_EQ(above.g, high.g);
}

}  // namespace
}  // namespace solenne_cli
