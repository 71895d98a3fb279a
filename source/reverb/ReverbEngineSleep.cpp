// Sleeping: when the input has fallen silent and the tail can no longer be
// heard, process clears the memory and stops computing until input returns.
//
// Why the engine may sleep: a bound on what its memory can still produce.
//
// With input exactly zero from some frame on:
//
// 1. The input histories. Once as many silent frames have passed as a history
//    holds samples, both hold only zeros, so the pre-delayed sum and every
//    early-reflection tap read zero, whatever the pre-delay and the spread
//    become. The early reflections are then exactly zero.
//
// 2. The diffuser. Its stages are measured: when every sample of every stage
//    is exactly zero (flush-to-zero gets them there about a second after the
//    input stopped), a zero input keeps them zero for any diffusion, and the
//    network's input u is exactly zero from then on.
//
// 3. The network with u = 0. In frame t line k gives d_k (the sample written
//    lineDelay[k] frames ago) and its filter state s_k becomes
//        y_k = p s_k + (1 - p) d_k,   0 < p < 1 the damping pole,
//    a convex mix, so y_k^2 <= p s_k^2 + (1 - p) d_k^2. The line then takes
//    w = 1/4 H (g . y), H the 16-point Hadamard matrix (H H' = 16 I) and
//    g_k <= 0.9995 the decay gains, so |w|^2 = sum g_k^2 y_k^2 <= sum y_k^2.
//    Let the window of line k be its lineDelay[k] latest samples (the one
//    read leaves it, the one written enters) and, with c = p / (1 - p),
//        E = sum over lines of |window_k|^2 + c sum s_k^2.
//    Writing D = sum d_k^2 and S = sum s_k^2 (before the frame),
//        dE = |w|^2 - D + c (sum y^2 - S) <= (1 + c) sum y^2 - D - c S
//           <= (1 + c)(p S + (1 - p) D) - D - c S = 0,
//    because (1 + c) p = c and (1 + c)(1 - p) = 1. E never grows, for any
//    reverb time (every decay gain stays below 1) and any diffusion, pre-delay,
//    spread, balance, mix or level.
//
// 4. The pole. It moves between blocks only, a step at a time towards the
//    target the brightness gives. When it rises from p to p' the weight rises
//    to c', and since c S <= E the new E is at most c'/c times the old one;
//    over the glide to the present target E grows by at most
//        F = max(1, c(target) / c(p now)).
//
// 5. The output. lateL^2 + lateR^2 = 1/4 (y_0 + .. + y_7)^2 + 1/4 (y_8 + ..
//    + y_15)^2 <= 2 sum y^2 (Cauchy-Schwarz over eight terms), and
//    sum y^2 <= p S + (1 - p) D = (1 - p)(c S + D) <= E. The wet signal mixes
//    the late sound with silent early reflections by weights summing to 1, and
//    the dry input is zero, so every future output sample satisfies
//        |out| <= gain * |late| <= gain * sqrt(2 F E),
//    gain the larger of the table's highest level (+18 dB) and the levels now
//    in use or aimed at. While the wet sound's cuts or width are in use, the
//    bound on the late sound is multiplied by what they can add (the summed
//    magnitude of each cut's impulse response, the width's factor) and their
//    own memory's share is added (WetShaper::gainBound, memoryBound).
//
// 6. Measuring E. The windows lie inside the line rings, so the sum of
//    squares W over every sample of every ring gives E <= W + c S. Counting
//    whole rings also covers what a change of room size at this moment would
//    bring back into the windows. The proof does not cover samples that a
//    never-sleeping engine reads after this moment and that a later change to
//    a larger room brings back into a longer window: each of them was in a
//    window, under the bound of 3 and 4, when it was read, but together they
//    could in principle add up. They are a dying tail's, the tests change
//    room sizes while asleep, and the factor of four between the limit below
//    and one step of a 24-bit file is kept for them and for rounding.
//
// The engine sleeps when gain * sqrt(2 F (W + c S)), with 1 % added for the
// float sums here, is at most 2^-26: a quarter of one step of a 24-bit file.
// Squares that flush to zero in the sums lose less than 2^-126 each, some
// 1e-32 in all, against the 1.7e-18 of W that the limit allows.
//
// Cost: measuring reads all the delay memory, about half a megabyte at
// 48 kHz, so it runs on silent blocks only, from the moment the histories are
// clear, and then only as often as the decay makes it worthwhile: after a
// measurement above the limit the next one waits about as long as the
// slowest line needs to decay by the difference (a second at most, in case a
// parameter changes). Asleep, a block costs one pass that reads the input
// and writes the zeros.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "reverb/DenormalGuard.h"
#include "reverb/ReverbEngine.h"
#include "reverb/ReverbKernels.h"

namespace quorelle {
namespace solenne {
namespace {

/// The largest output magnitude allowed to be left unheard: a quarter of one
/// step of a 24-bit file.
constexpr double kInaudible = 0x1p-26;
/// Allowance for the rounding of the float sums of squares.
constexpr double kSumRounding = 1.01;
/// Factor on the bound while the lines' delays are modulated.
constexpr double kModulationMargin = 2.0;
/// The highest output level a parameter can ask for, +18 dB, as a gain.
constexpr double kHighestLevelGain = 7.943282347242815;

/// Shortest and longest wait between two measurements of the memory, in
/// seconds of silent input.
constexpr double kShortestCheckWait = 0.05;
constexpr double kLongestCheckWait = 1.0;
/// Fraction of the estimated time to inaudibility waited before measuring again.
constexpr double kCheckWaitFraction = 0.9;

using Float4 = float __attribute__((vector_size(16)));

/// Sum of the squares of n floats, in float arithmetic over eight lanes.
float sumOfSquares(const float* x, std::size_t n) {
    Float4 a = {0.0f, 0.0f, 0.0f, 0.0f};
    Float4 b = a;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        Float4 u;
        Float4 v;
        std::memcpy(&u, x + i, sizeof u);
        std::memcpy(&v, x + i + 4, sizeof v);
        a += u * u;
        b += v * v;
    }
    float sum = 0.0f;
    for (; i < n; ++i) {
        sum += x[i] * x[i];
    }
    a += b;
    return sum + (a[0] + a[1]) + (a[2] + a[3]);
}

/// The sum of squares over a line's ring. Its mirror is a copy of the ring's
/// first samples, refreshed from the ring before the block renderer reads it.
float sumOfSquares(const DelayLine& line) { return sumOfSquares(line.data(), line.size()); }

/// The weight c = p / (1 - p) of the filter states for pole p.
double stateWeight(double pole) { return pole / (1.0 - pole); }

}  // namespace

void ReverbEngine::setSleepEnabled(bool enabled) {
    sleepEnabled = enabled;
    asleep = false;  // the memory was cleared on falling asleep
    // Input that went by uncounted may still be in the histories.
    silentFrames = 0;
    framesToCheck = 0;
}

bool ReverbEngine::silentBlock(const float* inL, const float* inR, int32_t numSamples) const {
    if (simdLevel == SimdLevel::kAvx512) {
        return kernels::silentInputsAvx512(inL, inR, numSamples);
    }
    if (simdLevel == SimdLevel::kAvx2) {
        return kernels::silentInputsAvx2(inL, inR, numSamples);
    }
    return kernels::silentInputsSse2(inL, inR, numSamples);
}

bool ReverbEngine::stayAsleep(const float* inL, const float* inR, float* outL, float* outR,
                              int32_t numSamples) const {
    // In place, silent inputs are already the zeros to write.
    if (outL == inL && outR == inR) {
        return silentBlock(inL, inR, numSamples);
    }
    const auto n = static_cast<std::uintptr_t>(numSamples) * sizeof(float);
    const auto overlap = [n](const float* a, const float* b) {
        const auto x = reinterpret_cast<std::uintptr_t>(a);
        const auto y = reinterpret_cast<std::uintptr_t>(b);
        return x < y + n && y < x + n;
    };
    if (overlap(outL, inL) || overlap(outL, inR) || overlap(outR, inL) || overlap(outR, inR)) {
        // Look first, then write: the outputs share memory with the inputs.
        if (!silentBlock(inL, inR, numSamples)) {
            return false;
        }
        std::fill_n(outL, numSamples, 0.0f);
        std::fill_n(outR, numSamples, 0.0f);
        return true;
    }
    // Look and write in one pass; what it wrote before finding sound is
    // overwritten by the block that follows.
    if (simdLevel == SimdLevel::kAvx512) {
        return kernels::silenceIfSilentAvx512(inL, inR, outL, outR, numSamples);
    }
    if (simdLevel == SimdLevel::kAvx2) {
        return kernels::silenceIfSilentAvx2(inL, inR, outL, outR, numSamples);
    }
    return kernels::silenceIfSilentSse2(inL, inR, outL, outR, numSamples);
}

bool ReverbEngine::historiesClear() const {
    return silentFrames >= static_cast<int64_t>(std::max(preDelayL.size(), preDelayR.size()));
}

double ReverbEngine::memoryOutputBound() const {
    const double infinity = std::numeric_limits<double>::infinity();
    if (!historiesClear()) {
        return infinity;
    }
    for (const DelayLine& stage : diffusers) {
        // Every sample, not the sum of squares, in which tiny ones vanish.
        if (std::any_of(stage.data(), stage.data() + stage.size(), [](float x) { return x != 0.0f; })) {
            return infinity;
        }
    }
    double lineEnergy = 0.0;
    for (const DelayLine& line : lines) {
        lineEnergy += static_cast<double>(sumOfSquares(line));
    }
    double stateEnergy = 0.0;
    for (const float s : lowpassState) {
        stateEnergy += static_cast<double>(s) * static_cast<double>(s);
    }
    // Modulated, each line's read is an allpass of the samples in its window
    // and of its own latest output: that output counts as energy the line
    // still holds, and a margin covers the reads' movement (a delay that
    // changes is no longer exactly lossless).
    double allpassEnergy = 0.0;
    double moving = 1.0;
    if (modulator.active()) {
        for (const float a : allpassState) allpassEnergy += static_cast<double>(a) * static_cast<double>(a);
        moving = kModulationMargin;
    }
    const double weight = stateWeight(smoothDamping);
    const double glide = std::max(1.0, stateWeight(block.dampingTarget) / weight);
    const double gain =
        std::max({kHighestLevelGain, static_cast<double>(smoothGainL), static_cast<double>(smoothGainR),
                  static_cast<double>(block.gainTargetL), static_cast<double>(block.gainTargetR)});
    const double late =
        moving * std::sqrt(2.0 * glide * kSumRounding * (lineEnergy + weight * stateEnergy + allpassEnergy));
    // The wet sound then passes the shaper (exactly 1 and 0 while it is out of
    // the path): its gain, and what its own memory still gives on both sides.
    const double shaped = shaper.gainBound() * (late + 2.0 * shaper.memoryBound());
    const double bound = gain * shaped;
    // NaN (a level or pole no block can use) counts as audible.
    return bound >= 0.0 ? bound : infinity;
}

void ReverbEngine::considerSleep(bool silentInput, int32_t numSamples) {
    if (!silentInput) {
        silentFrames = 0;
        framesToCheck = 0;
        return;
    }
    silentFrames = std::min<int64_t>(silentFrames + numSamples, std::numeric_limits<int64_t>::max() / 2);
    framesToCheck -= numSamples;
    // Frozen, the network holds its sound for as long as the freeze lasts.
    if (framesToCheck > 0 || !historiesClear() || freeze.engaged()) {
        return;
    }
    ++sleepChecks;
    const double bound = memoryOutputBound();
    if (bound <= kInaudible) {
        reset();
        asleep = true;
        ++sleepCount;
        return;
    }
    // Wait about as long as the slowest line takes to bring the bound down
    // to the limit (the bound falls with the energy the lines keep).
    double slowest = std::numeric_limits<double>::infinity();
    for (std::size_t k = 0; k < decayGain.size(); ++k) {
        if (decayGain[k] > 0.0f) {
            slowest = std::min(slowest, -std::log(static_cast<double>(decayGain[k])) / block.lineDelay[k]);
        }
    }
    const double shortest = kShortestCheckWait * sampleRate;
    const double longest = kLongestCheckWait * sampleRate;
    // Memory not yet measurable (the diffuser still rings) is looked at again soon.
    double wait = 2.0 * shortest;
    if (bound < std::numeric_limits<double>::infinity()) {
        wait = std::max(shortest, kCheckWaitFraction * std::log(bound / kInaudible) / slowest);
    }
    framesToCheck = static_cast<int64_t>(std::min(wait, longest));
}

}  // namespace solenne
}  // namespace quorelle
