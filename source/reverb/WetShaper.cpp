#include "reverb/WetShaper.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "reverb/StepClock.h"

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
constexpr double kDuckLandingDb = 1e-4;
/// 20 log10(2): decibels per doubling of amplitude, and its inverse.
constexpr float kDecibelsPerOctave = 6.020599913f;
constexpr float kOctavesPerDecibel = 1.0f / kDecibelsPerOctave;
/// The deepest ducking.
constexpr double kMaxDuckingDb = 24.0;
/// 1 / sqrt(2): the quality of a Butterworth section.
constexpr double kButterworthQ = 0.7071067811865476;
constexpr double kTwoPi = 6.283185307179586;

typedef WetShaper::Double2 Double2;
typedef WetShaper::Float4 Float4;
typedef WetShaper::Memory Memory;

/// The section's coefficients, each in both lanes.
struct Coefficients {
    Double2 b0, b1, b2, a1, a2, c1, c2;
};

Coefficients coefficientsOf(const WetShaper::Cut& c) {
    return {Double2{c.b0, c.b0}, Double2{c.b1, c.b1}, Double2{c.b2, c.b2}, Double2{c.a1, c.a1},
            Double2{c.a2, c.a2}, Double2{c.c1, c.c1}, Double2{c.c2, c.c2}};
}

/// One frame through a section: the first of a pair (`second` false) by the
/// recursion, the second from the outputs before the first. The newest
/// output's term comes last, where the recursion waits for it.
[[gnu::always_inline]] inline Double2 filter(const Coefficients& k, Memory& m, Double2 x, bool second) {
    const Double2 f = (k.b0 * x + k.b1 * m.x1) + k.b2 * m.x2;
    const Double2 y =
        second ? ((f - k.a1 * m.f1) + k.c2 * m.y3) + k.c1 * m.y2 : (f - k.a2 * m.y2) - k.a1 * m.y1;
    m.f1 = f;
    m.x2 = m.x1;
    m.x1 = x;
    m.y3 = m.y2;
    m.y2 = m.y1;
    m.y1 = y;
    return y;
}

Float4 load4(const float* p) {
    Float4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void store4(float* p, Float4 v) { std::memcpy(p, &v, sizeof v); }

/// Each lane's magnitude (its sign bit cleared).
Float4 magnitude4(Float4 v) {
    typedef uint32_t Bits4 __attribute__((vector_size(16)));
    Bits4 bits;
    std::memcpy(&bits, &v, sizeof bits);
    bits &= 0x7fffffffu;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

void clearMemory(WetShaper::Cut& c) { c.memory = Memory{}; }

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
    attackShare = 1.0 - std::exp(-kStepFrames / (kDuckAttackSeconds * rate));
    releaseShare = 1.0 - std::exp(-kStepFrames / (kDuckReleaseSeconds * rate));
    duckDepthDb = duckTargetDb = 0.0;
    envelope = 0.0;
    stepPeak = 0.0f;
    duckGain = duckStart = 1.0f;
}

void WetShaper::clear() {
    clearMemory(low);
    clearMemory(high);
}

void WetShaper::setTargets(double lowCutHz, double highCutHz, double widthPercent, bool monoOutput,
                           double duckingDb) {
    // Off at 0 dB and below, and for anything that is not a number.
    duckTargetDb = duckingDb > 0.0 ? (duckingDb < kMaxDuckingDb ? duckingDb : kMaxDuckingDb) : 0.0;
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
        duckDepthDb = duckTargetDb;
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
    cut.c1 = cut.a1 * cut.a1 - cut.a2;
    cut.c2 = cut.a1 * cut.a2;
}

double WetShaper::logOfCutoff(Cut& cut, double hz) const {
    // Nearly every step aims at the cutoff the step before it aimed at.
    if (hz != cut.goalHz) {
        cut.goalHz = hz;
        cut.goalLog = std::log(limitHz(hz));
    }
    return cut.goalLog;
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
    const double goal = logOfCutoff(cut, on ? targetHz : offHz);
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

void WetShaper::stepDucking() {
    duckStart = duckGain;
    if (duckDepthDb != duckTargetDb) {
        const double distance = duckTargetDb - duckDepthDb;
        duckDepthDb =
            std::fabs(distance) < kDuckLandingDb ? duckTargetDb : duckDepthDb + distance * stepShare;
    }
    const double peak = stepPeak;
    stepPeak = 0.0f;
    envelope += (peak - envelope) * (peak > envelope ? attackShare : releaseShare);
    // In float, with base-2 logarithms: a gain needs no more, and a step
    // costs a fraction of what the double functions of base 10 would.
    float reduction = 0.0f;
    if (duckDepthDb > 0.0 && envelope > 0.0) {
        const float levelDb = kDecibelsPerOctave * std::log2(static_cast<float>(envelope));
        float above = (levelDb - static_cast<float>(kDuckFloorDb)) * static_cast<float>(-1.0 / kDuckFloorDb);
        above = above < 0.0f ? 0.0f : above > 1.0f ? 1.0f : above;
        reduction = static_cast<float>(duckDepthDb) * above;
    }
    duckGain = reduction > 0.0f ? std::exp2(reduction * -kOctavesPerDecibel) : 1.0f;
    // Off and back at full level: the envelope starts afresh next time.
    if (!ducking()) envelope = 0.0;
}

void WetShaper::trackPeak(const float* inL, const float* inR, int32_t count) {
    Float4 largest = {0.0f, 0.0f, 0.0f, 0.0f};
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const Float4 a = magnitude4(load4(inL + i)), b = magnitude4(load4(inR + i));
        largest = a > largest ? a : largest;
        largest = b > largest ? b : largest;
    }
    float peak = stepPeak;
    for (int32_t k = 0; k < 4; ++k) peak = largest[k] > peak ? largest[k] : peak;
    for (; i < count; ++i) {
        const float a = std::fabs(inL[i]), b = std::fabs(inR[i]);
        peak = a > peak ? a : peak;
        peak = b > peak ? b : peak;
    }
    // Not a number counts as nothing; an infinity as the loudest input.
    stepPeak = peak;
}

void WetShaper::step() {
    if (ducking()) stepDucking();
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
    inSteps<kStepFrames>(
        phase, count, [this] { step(); },
        [this](int32_t, int32_t n) {
            for (Cut* cut : {&low, &high}) {
                if (cut->fading != 0) {
                    cut->fade += static_cast<float>(cut->fading) * fadeStep * static_cast<float>(n);
                    cut->fade = cut->fade < 0.0f ? 0.0f : cut->fade > 1.0f ? 1.0f : cut->fade;
                }
            }
        });
}

namespace {

/// One section over `count` frames of both sides, in place; the first frame
/// is the second of a pair when `oddStart`. The memory and the coefficients
/// are locals, which nothing else can reach, so that the recursion runs in
/// registers and not through memory.
void runSection(const WetShaper::Cut& cut, Memory& memory, Double2* frames, int32_t count, bool oddStart) {
    const Coefficients k = coefficientsOf(cut);
    Memory m = memory;
    int32_t i = 0;
    if (oddStart && i < count) {
        frames[i] = filter(k, m, frames[i], true);
        ++i;
    }
    for (; i + 2 <= count; i += 2) {
        frames[i] = filter(k, m, frames[i], false);
        frames[i + 1] = filter(k, m, frames[i + 1], true);
    }
    if (i < count) frames[i] = filter(k, m, frames[i], false);
    memory = m;
}

}  // namespace

template <bool kLow, bool kHigh>
void WetShaper::filterSegment(const float* wetL, const float* wetR, const float* inL, const float* inR,
                              float* outL, float* outR, int32_t count, const MixWeights& mix) {
    // Each cut in a pass of its own over the step's frames: a pass's
    // recursion then fits in the registers.
    Double2 frames[kStepFrames];
    for (int32_t i = 0; i < count; ++i) {
        frames[i] = Double2{static_cast<double>(wetL[i]), static_cast<double>(wetR[i])};
    }
    const bool oddStart = phase % 2 != 0;
    if (kLow) runSection(low, low.memory, frames, count, oddStart);
    if (kHigh) runSection(high, high.memory, frames, count, oddStart);
    float left[kStepFrames];
    float right[kStepFrames];
    for (int32_t i = 0; i < count; ++i) {
        left[i] = static_cast<float>(frames[i][0]);
        right[i] = static_cast<float>(frames[i][1]);
    }
    mixSegment(left, right, inL, inR, outL, outR, count, mix, true);
}

void WetShaper::filterFading(float* wetL, float* wetR, int32_t count) {
    const Coefficients kl = coefficientsOf(low);
    const Coefficients kh = coefficientsOf(high);
    Memory ml = low.memory;
    Memory mh = high.memory;
    for (int32_t i = 0; i < count; ++i) {
        const bool second = (phase + i) % 2 != 0;
        Double2 x = {static_cast<double>(wetL[i]), static_cast<double>(wetR[i])};
        for (int32_t c = 0; c < 2; ++c) {
            Cut& cut = c == 0 ? low : high;
            if (!cut.inPath) continue;
            const Double2 y = filter(c == 0 ? kl : kh, c == 0 ? ml : mh, x, second);
            if (cut.fading != 0) {
                cut.fade += static_cast<float>(cut.fading) * fadeStep;
                cut.fade = cut.fade < 0.0f ? 0.0f : cut.fade > 1.0f ? 1.0f : cut.fade;
                const double share = cut.fade;
                x = x + (y - x) * share;
            } else {
                x = y;
            }
        }
        wetL[i] = static_cast<float>(x[0]);
        wetR[i] = static_cast<float>(x[1]);
    }
    if (low.inPath) low.memory = ml;
    if (high.inPath) high.memory = mh;
}

WetShaper::Width WetShaper::widthOf(const MixWeights& mix) const {
    Width w;
    w.start = widthStart;
    w.glide = (width - widthStart) * (1.0f / kStepFrames);
    w.widen = width != 1.0f || widthStart != 1.0f;
    w.phase = phase;
    w.mix = mix;
    w.duck = duckGain != 1.0f || duckStart != 1.0f;
    w.duckStart = duckStart;
    w.duckGlide = (duckGain - duckStart) * (1.0f / kStepFrames);
    return w;
}

[[gnu::always_inline]] inline void WetShaper::mixFrame(const Width& w, float l, float r, const float* inL,
                                                       const float* inR, float* outL, float* outR,
                                                       int32_t i) {
    // Frames counted from the step's start, the first as 1: both glides reach
    // their step's value at its last frame.
    const auto n = static_cast<float>(w.phase + i + 1);
    if (w.widen) {
        const float width = w.start + w.glide * n;
        const float mid = (l + r) * 0.5f;
        const float side = (l - r) * (0.5f * width);
        l = mid + side;
        r = mid - side;
    }
    if (w.duck) {
        const float gain = w.duckStart + w.duckGlide * n;
        l = l * gain;
        r = r * gain;
    }
    const float xL = inL[i];
    const float xR = inR[i];
    outL[i] = (l * w.mix.wet + w.mix.dry * xL) * w.mix.gainL;
    outR[i] = (r * w.mix.wet + w.mix.dry * xR) * w.mix.gainR;
}

[[gnu::always_inline]] inline void WetShaper::mixFour(const Width& w, Float4 l, Float4 r, const float* inL,
                                                      const float* inR, float* outL, float* outR, int32_t i) {
    const Float4 half = {0.5f, 0.5f, 0.5f, 0.5f};
    const auto n = static_cast<float>(w.phase + i + 1);
    const Float4 frames = {n, n + 1.0f, n + 2.0f, n + 3.0f};
    if (w.widen) {
        const Float4 width = w.start + w.glide * frames;
        const Float4 mid = (l + r) * half;
        const Float4 side = (l - r) * (half * width);
        l = mid + side;
        r = mid - side;
    }
    if (w.duck) {
        const Float4 gain = w.duckStart + w.duckGlide * frames;
        l = l * gain;
        r = r * gain;
    }
    const Float4 xL = load4(inL + i), xR = load4(inR + i);
    store4(outL + i, (l * w.mix.wet + w.mix.dry * xL) * w.mix.gainL);
    store4(outR + i, (r * w.mix.wet + w.mix.dry * xR) * w.mix.gainR);
}

void WetShaper::mixSegment(const float* wetL, const float* wetR, const float* inL, const float* inR,
                           float* outL, float* outR, int32_t count, const MixWeights& mix,
                           bool vectors) const {
    const Width w = widthOf(mix);
    int32_t i = 0;
    if (vectors) {
        for (; i + 4 <= count; i += 4) mixFour(w, load4(wetL + i), load4(wetR + i), inL, inR, outL, outR, i);
    }
    for (; i < count; ++i) mixFrame(w, wetL[i], wetR[i], inL, inR, outL, outR, i);
}

void WetShaper::shapeAndMix(float* wetL, float* wetR, const float* inL, const float* inR, float* outL,
                            float* outR, int32_t count, const MixWeights& mix) {
    inSteps<kStepFrames>(
        phase, count, [this] { step(); },
        [&](int32_t done, int32_t n) {
            float* l = wetL + done;
            float* r = wetR + done;
            const float* a = inL + done;
            const float* b = inR + done;
            float* c = outL + done;
            float* d = outR + done;
            if (ducking()) trackPeak(a, b, n);
            if (low.fading != 0 || high.fading != 0) {
                // Rare (a few milliseconds): the filtered frames go through memory,
                // read back one by one as they were stored.
                filterFading(l, r, n);
                mixSegment(l, r, a, b, c, d, n, mix, false);
            } else if (low.inPath) {
                high.inPath ? filterSegment<true, true>(l, r, a, b, c, d, n, mix)
                            : filterSegment<true, false>(l, r, a, b, c, d, n, mix);
            } else if (high.inPath) {
                filterSegment<false, true>(l, r, a, b, c, d, n, mix);
            } else {
                mixSegment(l, r, a, b, c, d, n, mix, true);
            }
        });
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
        const Memory& m = cut->memory;
        for (const Double2 v : {m.x1, m.x2, m.y1, m.y2, m.y3, m.f1}) {
            for (int side = 0; side < 2; ++side)
                largest = std::fabs(v[side]) > largest ? std::fabs(v[side]) : largest;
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
