/*
 * Checks the reverberation-time measurement on synthetic signals whose answer is known beforehand.
 * Samples go through measureT30 directly, or through energyDecayCurveDb and then fitT30 and fitEdt
 * on the same curve. Where a decay is expected, the tests assert the valid flag before they read
 * the other fields.
 */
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
        // The noise lasts 1.5 decay times and so falls 90 dB, which keeps the -35 dB end of the
        // fit well clear of the cut-off. Different seeds keep the channels from being copies.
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
    // 22050 zeros at 44100 Hz put the onset at 0.5 s. The curve stays at 0 dB until then, so a fit
    // that begins below 0 dB starts later.
    std::vector<float> x(22050, 0.0f);
    const std::vector<float> tail = testsupport::decayingNoise(0.5, 1.0, rate, 3);
    x.insert(x.end(), tail.begin(), tail.end());
    const float* channels[] = {x.data()};
    const DecayMeasurement m = measureT30(channels, 1, static_cast<int64_t>(x.size()), rate);
    ASSERT_TRUE(m.valid);
    EXPECT_NEAR(m.seconds, 0.5, 0.01);
    EXPECT_GT(m.startTime, 0.5);
}

// EDT is fitted from 0 dB, where a response that starts late sits for the
// whole of its pre-delay; the fit must start at the onset, not at frame 0.
TEST(DecayAnalysis, BothFitsStartAtTheOnsetOfADelayedResponse) {
    const double rate = 48000.0;
    for (double delaySeconds : {0.0, 0.1, 0.3}) {
        std::vector<float> x(static_cast<std::size_t>(delaySeconds * rate), 0.0f);
        const std::vector<float> tail = testsupport::decayingNoise(0.8, 1.2, rate, 4);
        x.insert(x.end(), tail.begin(), tail.end());
        const std::vector<double> curve =
            energyDecayCurveDb(std::vector<const float*>{x.data()}.data(), 1, static_cast<int64_t>(x.size()));
        const struct {
            const char* name;
            DecayMeasurement m;
        } fits[] = {{"T30", fitT30(curve, rate)}, {"EDT", fitEdt(curve, rate)}};
        for (const auto& fit : fits) {
            ASSERT_TRUE(fit.m.valid) << fit.name << " after " << delaySeconds << " s";
            EXPECT_NEAR(fit.m.seconds, 0.8, 0.04) << fit.name << " after " << delaySeconds << " s";
            EXPECT_GE(fit.m.startTime, delaySeconds - 1e-9) << fit.name;
        }
        // EDT begins at the top of the curve, so its start is pinned to the onset within one
        // frame, about 21 microseconds.
        EXPECT_NEAR(fitEdt(curve, rate).startTime, delaySeconds, 1.0 / rate);
    }
}

TEST(DecayAnalysis, CurveIsRelativeToTotalEnergyAndEndsAtMinusInfinity) {
    const std::vector<float> x = {1.0f, 0.0f, 1.0f, 0.0f};
    const float* channels[] = {x.data()};
    const std::vector<double> curve = energyDecayCurveDb(channels, 1, 4);
    // The two unit pulses hold an energy of 2. From frame 1 or 2 on, half is left, 10 log10(1/2) =
    // -3.01 dB; from frame 3 on, nothing.
    ASSERT_EQ(curve.size(), 4u);
    EXPECT_DOUBLE_EQ(curve[0], 0.0);
    EXPECT_NEAR(curve[1], -3.0103, 1e-4);
    EXPECT_NEAR(curve[2], -3.0103, 1e-4);
    EXPECT_TRUE(std::isinf(curve[3]) && curve[3] < 0.0);
}

TEST(DecayAnalysis, ResponsesThatNeverReachTheEndLevelAreInvalid) {
    const std::vector<float> silent(1000, 0.0f);
    const std::vector<float> flat(1000, 0.5f);  // its last frame is still at -30 dB
    // Cut off 25 dB down a 1 s decay: the curve plunges through -35 dB in its
    // last frames.
    const std::vector<float> cut = testsupport::decayingNoise(1.0, 0.42, 1000.0, 5);
    for (const std::vector<float>* x : {&silent, &flat, &cut}) {
        const float* channels[] = {x->data()};
        EXPECT_FALSE(measureT30(channels, 1, static_cast<int64_t>(x->size()), 1000.0).valid);
    }
    // A frame count of zero is invalid even with a usable channel pointer.
    const float* none[] = {silent.data()};
    EXPECT_FALSE(measureT30(none, 1, 0, 48000.0).valid);
}

}  // namespace
}  // namespace quorelle
