// The decay the reverberator promises: the measured T30 of its late sound
// matches the reverb time set, across rooms and times.

#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "analysis/DecayAnalysis.h"

namespace quorelle {
namespace solenne {
namespace {

// Sends a one-sample impulse through a settled engine and compares the decay fitted to its late
// sound with the reverb time that was set. allCases crosses five rooms with four times, and the
// instantiation turns each of the 20 pairs into its own named test. Each test builds a new engine,
// so no tail carries over from one case to the next.
struct DecayCase {
    double room;
    double seconds;
};

class ReverbTime : public ::testing::TestWithParam<DecayCase> {};

TEST_P(ReverbTime, MeasuredT30IsWithinFifteenPercentOfTheSetTime) {
    const DecayCase& c = GetParam();
    const double rate = 48000.0;
    ReverbEngine engine;
    test::prepareSettled(engine, rate,
                         {{kEarlyLate, 0.0},
                          {kMasterMix, 100.0},
                          {kBrightness, 20000.0},
                          {kRoomSize, c.room},
                          {kReverbTime, c.seconds}});

    // Long enough for the curve to pass -35 dB well before the end.
    const auto frames = static_cast<std::size_t>((1.5 * c.seconds + 0.5) * rate);
    test::Stereo in(frames);
    in.left[0] = 1.0f;
    const test::Stereo out = test::render(engine, in, 1024);

    const float* channels[] = {out.left.data(), out.right.data()};
    const DecayMeasurement t30 = measureT30(channels, 2, static_cast<int64_t>(frames), rate);
    // Stops here when no decay could be fitted, since the seconds compared below would then mean
    // nothing.
    ASSERT_TRUE(t30.valid);
    // The tolerance scales with the set time: 0.3 s allows 0.255 to 0.345 s, 6 s allows 5.1 to 6.9
    // s.
    EXPECT_NEAR(t30.seconds, c.seconds, 0.15 * c.seconds)
        << "room " << c.room << ", fitted from " << t30.startTime << " s to " << t30.endTime << " s";
}

std::vector<DecayCase> allCases() {
    std::vector<DecayCase> cases;
    for (double room : {0.0, 2.0, 4.0, 6.0, 9.0}) {
        for (double seconds : {0.3, 1.0, 2.5, 6.0}) {
            cases.push_back({room, seconds});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(RoomsAndTimes, ReverbTime, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<DecayCase>& info) {
                             // Test names may hold only letters, digits and underscores, so
                             // seconds become whole milliseconds: room 9 at 2.5 s gives
                             // Room9_2500ms.
                             return "Room" + std::to_string(static_cast<int>(info.param.room)) + "_" +
                                    std::to_string(static_cast<int>(info.param.seconds * 1000)) + "ms";
                         });

}  // namespace
}  // namespace solenne
}  // namespace quorelle
