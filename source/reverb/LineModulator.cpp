#include "reverb/LineModulator.h"

#include <cmath>

#include "reverb/StepClock.h"

namespace quorelle {
namespace solenne {
namespace {

/// Time constant of the depth's glide towards its target.
constexpr double kGlideSeconds = 0.05;
/// Distance, in samples of depth, below which the glide lands on its target.
constexpr double kLanding = 1e-4;
constexpr double kTwoPi = 6.283185307179586;
/// The lines' rates lie between these, spread by the golden ratio so that no
/// two share a simple ratio.
constexpr double kSlowestHz = 0.3;
constexpr double kFastestHz = 1.0;
constexpr double kGoldenFraction = 0.6180339887498949;

}  // namespace

void LineModulator::prepare(double sampleRate) {
    rate = sampleRate;
    fullDepth = kDepthSeconds * rate;
    maxShortening = static_cast<int32_t>(std::ceil(fullDepth));
    share = 1.0 - std::exp(-kStepFrames / (kGlideSeconds * rate));
    target = depth = 0.0;
    phase = 0;
    for (int32_t k = 0; k < kNumLines; ++k) {
        const auto i = static_cast<std::size_t>(k);
        double spread = k * kGoldenFraction;
        spread -= std::floor(spread);
        const double hz = kSlowestHz + (kFastestHz - kSlowestHz) * spread;
        const double turn = kTwoPi * hz * kStepFrames / rate;
        turnCosine[i] = std::cos(turn);
        turnSine[i] = std::sin(turn);
        // Every line starts at its unmodulated delay (no shortening); their
        // rates part them at once.
        cosine[i] = 1.0;
        sine[i] = 0.0;
    }
    now = Step{};
    endLength.fill(-1);
}

void LineModulator::setTarget(double percent) {
    double fraction = percent / 100.0;
    if (!(fraction > 0.0)) fraction = 0.0;  // NaN and below: off
    if (fraction > 1.0) fraction = 1.0;
    target = fraction * fullDepth;
}

void LineModulator::step(const std::array<int32_t, kNumLines>& lineDelay) {
    const double depthStart = depth;
    if (depth != target) {
        const double distance = target - depth;
        depth = std::fabs(distance) < kLanding ? target : depth + distance * share;
    }
    const double depthEnd = depth;
    for (int32_t k = 0; k < kNumLines; ++k) {
        const auto i = static_cast<std::size_t>(k);
        const double c0 = cosine[i];
        // One step's turn, kept on the unit circle.
        double c1 = c0 * turnCosine[i] - sine[i] * turnSine[i];
        double s1 = sine[i] * turnCosine[i] + c0 * turnSine[i];
        const double norm = 1.5 - 0.5 * (c1 * c1 + s1 * s1);
        c1 *= norm;
        s1 *= norm;
        cosine[i] = c1;
        sine[i] = s1;
        const int32_t length = lineDelay[i];
        // The step starts where the last one ended, unless the room changed.
        const bool continues = length == endLength[i];
        const double start = continues ? endDelay[i] : length - depthStart * 0.5 * (1.0 - c0);
        const double end = length - depthEnd * 0.5 * (1.0 - c1);
        // The whole part (start - 0.5 is positive: a line is far longer than
        // the depth), so that the fraction lies between 0.5 and 1.5.
        const auto delay = static_cast<int32_t>(start - 0.5);
        const auto whole = static_cast<double>(delay);
        double eta0;
        if (continues && delay == now.delay[i]) {
            eta0 = endEta[i];
        } else {
            const double f0 = start - whole;
            eta0 = (1.0 - f0) / (1.0 + f0);
        }
        const double f1 = end - whole;
        const double eta1 = (1.0 - f1) / (1.0 + f1);
        now.delay[i] = delay;
        now.etaStart[i] = static_cast<float>(eta0);
        now.etaSlope[i] = static_cast<float>((eta1 - eta0) / kStepFrames);
        endDelay[i] = end;
        endLength[i] = length;
        endEta[i] = eta1;
    }
}

void LineModulator::advance(int32_t count, const std::array<int32_t, kNumLines>& lineDelay) {
    if (!active()) return;
    inSteps<kStepFrames>(phase, count, [&] { step(lineDelay); });
}

}  // namespace solenne
}  // namespace quorelle
