#include "reverb/WetShaper.h"

#include <cmath>
#include <initializer_list>

namespace quorelle {
namespace solenne {
namespace {

/// Time constant of the glides towards the targets.
constexpr double kGlideSeconds = 0.02;
/// Length of the crossfade with which a cut joins or leaves the path.
constexpr double kFadeSeconds = 0.005;
/// Highest cutoff, as a fraction of the rate (below Nyquist).
constexpr double kMaxCutoffPerRate = 0.45;
/// Distance (in natural logarithm of the cutoff, or in width) below which a glide
/// lands on its target.
constexpr double kLogLanding = 1e-5;
constexpr float kWidthLanding = 1e-6f;
/// 1 / sqrt(2): the quality of a Butterworth section.
constexpr double kButterworthQ = 0.7071067811865476;
constexpr double kTwoPi = 6.283185307179586;

typedef double Double2 __attribute__((vector_size(16)));

/// Both channels of a section's memory, side by side.
struct Memory {
    Double2 x1, x2, y1, y2;
};

Memory load(const WetShaper::Cut& c) {
    return {Double2{c.x1[0], c.x1[1]}, Double2{c.x2[0], c.x2[1]}, Double2{c.y1[0], c.y1[1]},
            Double2{c.y2[0], c.y2[1]}};
}

void store(WetShaper::Cut& c, const Memory& m) {
    c.x1[0] = m.x1[0];
    c.x1[1] = m.x1[1];
    c.x2[0] = m.x2[0];
    c.x2[1] = m.x2[1];
    c.y1[0] = m.y1[0];
    c.y1[1] = m.y1[1];
    c.y2[0] = m.y2[0];
    c.y2[1] = m.y2[1];
}

/// The section's coefficients, each in both lanes.
struct Coefficients {
    Double2 b0, b1, b2, a1, a2;
};

Coefficients coefficientsOf(const WetShaper::Cut& c) {
    return {Double2{c.b0, c.b0}, Double2{c.b1, c.b1}, Double2{c.b2, c.b2}, Double2{c.a1, c.a1},
            Double2{c.a2, c.a2}};
}

/// One frame through a section. The newest output's term comes last, so
/// that the recursion waits on one multiplication and one subtraction.
[[gnu::always_inline]] inline Double2 filter(const Coefficients& k, Memory& m, Double2 x) {
    const Double2 y = ((k.b0 * x + k.b1 * m.x1) + (k.b2 * m.x2 - k.a2 * m.y2)) - k.a1 * m.y1;
    m.x2 = m.x1;
    m.x1 = x;
    m.y2 = m.y1;
    m.y1 = y;
    return y;
}

void clearMemory(WetShaper::Cut& c) {
    for (int ch = 0; ch < 2; ++ch) c.x1[ch] = c.x2[ch] = c.y1[ch] = c.y2[ch] = 0.0;
}

}  // namespace

void WetShaper::prepare(double sampleRate) {
    rate = sampleRate;
    stepShare = 1.0 - std::exp(-kStepFrames / (kGlideSeconds * rate));
    const double fadeSteps = std::ceil(kFadeSeconds * rate / kStepFrames);
    fadeStep = static_cast<float>(1.0 / (fadeSteps * kStepFrames));
    low = Cut{};
    low.highPass = true;
    high = Cut{};
    high.highPass = false;
    started = false;
    phase = 0;
    width = widthStart = widthTarget = 1.0f;
    lowOn = highOn = false;
}

void WetShaper::clear() {
    clearMemory(low);
    clearMemory(high);
}

void WetShaper::setTargets(double lowCutHz, double highCutHz, double widthPercent, bool monoOutput) {
    // Off at either end of a cut's range, and for anything that is not a
    // number; out-of-range values are limited where they are used.
    lowOn = lowCutHz > kLowCutOffHz;
    highOn = highCutHz < kHighCutOffHz;
    lowTargetHz = lowOn ? lowCutHz : kLowCutOffHz;
    highTargetHz = highOn ? highCutHz : kHighCutOffHz;
    double w = widthPercent / 100.0;
    if (!(w >= 0.0)) w = w < 0.0 ? 0.0 : 1.0;  // NaN is neutral
    if (w > 2.0) w = 2.0;
    widthTarget = monoOutput ? 1.0f : static_cast<float>(w);
    if (!started) {
        // No earlier sound to glide from: start at the targets.
        started = true;
        width = widthStart = widthTarget;
        for (Cut* cut : {&low, &high}) {
            const bool on = cut == &low ? lowOn : highOn;
            cut->inPath = on;
            cut->fading = 0;
            cut->fade = 1.0f;
            cut->logHz = std::log(limitHz(cut == &low ? lowTargetHz : highTargetHz));
            clearMemory(*cut);
            if (on) setCoefficients(*cut);
        }
        phase = 0;
    }
}

double WetShaper::limitHz(double hz) const {
    const double highest = kMaxCutoffPerRate * rate;
    return hz < highest ? hz : highest;
}

void WetShaper::setCoefficients(Cut& cut) const {
    const double w0 = kTwoPi * std::exp(cut.logHz) / rate;
    const double cosine = std::cos(w0);
    const double alpha = std::sin(w0) / (2.0 * kButterworthQ);
    const double a0 = 1.0 + alpha;
    const double side = cut.highPass ? (1.0 + cosine) : (1.0 - cosine);
    cut.b0 = 0.5 * side / a0;
    cut.b1 = (cut.highPass ? -side : side) / a0;
    cut.b2 = cut.b0;
    cut.a1 = -2.0 * cosine / a0;
    cut.a2 = (1.0 - alpha) / a0;
}

void WetShaper::stepCut(Cut& cut, double targetHz, bool on) {
    const double offHz = cut.highPass ? kLowCutOffHz : kHighCutOffHz;
    if (!cut.inPath) {
        if (!on) return;
        // Joins at its Off end, where it is nearly transparent, and fades in.
        cut.inPath = true;
        cut.logHz = std::log(limitHz(offHz));
        clearMemory(cut);
        cut.fade = 0.0f;
        cut.fading = 1;
        setCoefficients(cut);
    }
    if (on && cut.fading < 0) cut.fading = 1;  // wanted again while leaving
    const double goal = std::log(limitHz(on ? targetHz : offHz));
    if (cut.logHz != goal) {
        const double distance = goal - cut.logHz;
        cut.logHz = std::fabs(distance) < kLogLanding ? goal : cut.logHz + distance * stepShare;
        setCoefficients(cut);
    }
    if (!on && cut.logHz == goal) {
        if (cut.fading == 0) cut.fading = -1;  // back at Off: leaves
        if (cut.fading < 0 && cut.fade <= 0.0f) {
            cut.inPath = false;
            cut.fading = 0;
            cut.fade = 1.0f;
            clearMemory(cut);
        }
    }
    if (cut.fading > 0 && cut.fade >= 1.0f) {
        cut.fading = 0;
        cut.fade = 1.0f;
    }
}

void WetShaper::step() {
    stepCut(low, lowTargetHz, lowOn);
    stepCut(high, highTargetHz, highOn);
    widthStart = width;
    if (width != widthTarget) {
        const float distance = widthTarget - width;
        width = std::fabs(distance) < kWidthLanding ? widthTarget
                                                    : width + distance * static_cast<float>(stepShare);
    }
}

void WetShaper::advance(int32_t count) {
    if (!active()) return;
    for (int32_t done = 0; done < count;) {
        if (phase == 0) step();
        const int32_t n = count - done < kStepFrames - phase ? count - done : kStepFrames - phase;
        for (Cut* cut : {&low, &high}) {
            if (cut->fading != 0) {
                cut->fade += static_cast<float>(cut->fading) * fadeStep * static_cast<float>(n);
                cut->fade = cut->fade < 0.0f ? 0.0f : cut->fade > 1.0f ? 1.0f : cut->fade;
            }
        }
        phase = (phase + n) % kStepFrames;
        done += n;
    }
}

template <bool kLow, bool kHigh, bool kWidth>
void WetShaper::runSegment(const float* wetL, const float* wetR, const float* inL, const float* inR,
                           float* outL, float* outR, int32_t count, const MixWeights& mix) {
    const Coefficients kl = coefficientsOf(low);
    const Coefficients kh = coefficientsOf(high);
    Memory ml = load(low);
    Memory mh = load(high);
    const float glide = (width - widthStart) * (1.0f / kStepFrames);
    for (int32_t i = 0; i < count; ++i) {
        float l = wetL[i];
        float r = wetR[i];
        if (kLow || kHigh) {
            Double2 x = {static_cast<double>(l), static_cast<double>(r)};
            if (kLow) x = filter(kl, ml, x);
            if (kHigh) x = filter(kh, mh, x);
            l = static_cast<float>(x[0]);
            r = static_cast<float>(x[1]);
        }
        if (kWidth) {
            const float w = widthStart + glide * static_cast<float>(phase + i + 1);
            const float mid = (l + r) * 0.5f;
            const float sideGain = 0.5f * w;
            const float side = (l - r) * sideGain;
            l = mid + side;
            r = mid - side;
        }
        const float xL = inL[i];
        const float xR = inR[i];
        outL[i] = (l * mix.wet + mix.dry * xL) * mix.gainL;
        outR[i] = (r * mix.wet + mix.dry * xR) * mix.gainR;
    }
    if (kLow) store(low, ml);
    if (kHigh) store(high, mh);
}

void WetShaper::runFading(const float* wetL, const float* wetR, const float* inL, const float* inR,
                          float* outL, float* outR, int32_t count, const MixWeights& mix) {
    const Coefficients kl = coefficientsOf(low);
    const Coefficients kh = coefficientsOf(high);
    Memory ml = load(low);
    Memory mh = load(high);
    const float glide = (width - widthStart) * (1.0f / kStepFrames);
    const bool widen = width != 1.0f || widthStart != 1.0f;
    for (int32_t i = 0; i < count; ++i) {
        Double2 x = {static_cast<double>(wetL[i]), static_cast<double>(wetR[i])};
        for (int32_t c = 0; c < 2; ++c) {
            Cut& cut = c == 0 ? low : high;
            if (!cut.inPath) continue;
            const Double2 y = filter(c == 0 ? kl : kh, c == 0 ? ml : mh, x);
            if (cut.fading != 0) {
                cut.fade += static_cast<float>(cut.fading) * fadeStep;
                cut.fade = cut.fade < 0.0f ? 0.0f : cut.fade > 1.0f ? 1.0f : cut.fade;
                const double share = cut.fade;
                x = x + (y - x) * share;
            } else {
                x = y;
            }
        }
        float l = static_cast<float>(x[0]);
        float r = static_cast<float>(x[1]);
        if (widen) {
            const float w = widthStart + glide * static_cast<float>(phase + i + 1);
            const float mid = (l + r) * 0.5f;
            const float sideGain = 0.5f * w;
            const float side = (l - r) * sideGain;
            l = mid + side;
            r = mid - side;
        }
        const float xL = inL[i];
        const float xR = inR[i];
        outL[i] = (l * mix.wet + mix.dry * xL) * mix.gainL;
        outR[i] = (r * mix.wet + mix.dry * xR) * mix.gainR;
    }
    if (low.inPath) store(low, ml);
    if (high.inPath) store(high, mh);
}

void WetShaper::shapeAndMix(const float* wetL, const float* wetR, const float* inL, const float* inR,
                            float* outL, float* outR, int32_t count, const MixWeights& mix) {
    for (int32_t done = 0; done < count;) {
        if (phase == 0) step();
        const int32_t n = count - done < kStepFrames - phase ? count - done : kStepFrames - phase;
        const float* a = wetL + done;
        const float* b = wetR + done;
        const float* c = inL + done;
        const float* d = inR + done;
        float* e = outL + done;
        float* f = outR + done;
        const bool widen = width != 1.0f || widthStart != 1.0f;
        if (low.fading != 0 || high.fading != 0) {
            runFading(a, b, c, d, e, f, n, mix);
        } else if (low.inPath) {
            if (high.inPath) {
                widen ? runSegment<true, true, true>(a, b, c, d, e, f, n, mix)
                      : runSegment<true, true, false>(a, b, c, d, e, f, n, mix);
            } else {
                widen ? runSegment<true, false, true>(a, b, c, d, e, f, n, mix)
                      : runSegment<true, false, false>(a, b, c, d, e, f, n, mix);
            }
        } else if (high.inPath) {
            widen ? runSegment<false, true, true>(a, b, c, d, e, f, n, mix)
                  : runSegment<false, true, false>(a, b, c, d, e, f, n, mix);
        } else {
            widen ? runSegment<false, false, true>(a, b, c, d, e, f, n, mix)
                  : runSegment<false, false, false>(a, b, c, d, e, f, n, mix);
        }
        phase = (phase + n) % kStepFrames;
        done += n;
    }
}

double WetShaper::gainBound() const {
    double bound = 1.0;
    if (low.inPath || lowOn) bound *= kCutGainBound;
    if (high.inPath || highOn) bound *= kCutGainBound;
    const float widest = width > widthTarget ? width : widthTarget;
    if (widest > 1.0f) bound *= static_cast<double>(widest);
    return bound;
}

double WetShaper::memoryBound() const {
    double bound = 0.0;
    for (const Cut* cut : {&low, &high}) {
        if (!cut->inPath) continue;
        double largest = 0.0;
        for (int ch = 0; ch < 2; ++ch) {
            for (const double v : {cut->x1[ch], cut->x2[ch], cut->y1[ch], cut->y2[ch]}) {
                largest = std::fabs(v) > largest ? std::fabs(v) : largest;
            }
        }
        if (largest == 0.0) continue;
        const double targetHz =
            cut->highPass ? (lowOn ? lowTargetHz : kLowCutOffHz) : (highOn ? highTargetHz : kHighCutOffHz);
        Cut worst = *cut;
        if (cut->logHz != std::log(limitHz(targetHz))) {
            worst.logHz = std::log(limitHz(cut->highPass ? kLowCutOffHz : 1000.0));
            setCoefficients(worst);
        }
        const double radius = std::sqrt(worst.a2);
        bound += largest * kMemoryGainFactor / (1.0 - radius);
    }
    return bound;
}

}  // namespace solenne
}  // namespace quorelle
