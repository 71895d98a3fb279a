#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "analysis/DecayAnalysis.h"
#include "support/TestSignals.h"

namespace quorelle {
namespace {

TEST(DecayAnalysis, MeasuresTheDecayOfExponentialNoise) {
    for (double seconds : {0.2, 1.0, 3.0}) {
        const double rate = 48000.0;
        const std::vector<float> left = testsupport::decayingNoise(seconds, 1.5 * seconds, rate, 1);
        const std::vector<float> right = testsupport::decayingNoise(seconds, 1.5 * seconds, rate, 2);
        const float* channels[] = {left.data(), right.data()};
        const DecayMeasurement m = measureT30(channels, 2, static_cast<int64_t>(left.size()), rate);
        ASSERT_TRUE(m.valid);
        EXPECT_NEAR(m.seconds, seconds, 0.02 * seconds);
        EXPECT_LT(m.startTime, m.endTime);
    }
}

TEST(DecayAnalysis, DelayedOnsetDoesNotChangeTheSlope) {
    const double rate = 44100.0;
    std::vector<float> x(22050, 0.0f);
    const std::vector<float> tail = testsupport::decayingNoise(0.5, 1.0, rate, 3);
    x.insert(x.end(), tail.begin(), tail.end());
    const float* channels[] = {x.data()};
    const DecayMeasurement m = measureT30(channels, 1, static_cast<int64_t>(x.size()), rate);
    ASSERT_TRUE(m.valid);
    EXPECT_NEAR(m.seconds, 0.5, 0.01);
    EXPECT_GT(m.startTime, 0.5);
}

TEST(DecayAnalysis, CurveIsRelativeToTotalEnergyAndEndsAtMinusInfinity) {
    const std::vector<float> x = {1.0f, 0.0f, 1.0f, 0.0f};
    const float* channels[] = {x.data()};
    const std::vector<double> curve = energyDecayCurveDb(channels, 1, 4);
    ASSERT_EQ(curve.size(), 4u);
    EXPECT_DOUBLE_EQ(curve[0], 0.0);
    EXPECT_NEAR(curve[1], -3.0103, 1e-4);
    EXPECT_NEAR(curve[2], -3.0103, 1e-4);
    EXPECT_TRUE(std::isinf(curve[3]) && curve[3] < 0.0);
}

TEST(DecayAnalysis, ResponsesThatNeverReachTheEndLevelAreInvalid) {
    const std::vector<float> silent(1000, 0.0f);
    const std::vector<float> flat(1000, 0.5f);  // its last frame is still at -30 dB
    for (const std::vector<float>* x : {&silent, &flat}) {
        const float* channels[] = {x->data()};
        EXPECT_FALSE(measureT30(channels, 1, 1000, 1000.0).valid);
    }
    const float* none[] = {silent.data()};
    EXPECT_FALSE(measureT30(none, 1, 0, 48000.0).valid);
}

}  // namespace
}  // namespace quorelle
