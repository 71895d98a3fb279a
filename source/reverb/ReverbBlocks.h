#pragma once
// The reverberator's building blocks, each written once for both processing
// paths: the per-frame reference path calls them on float samples, the block
// renderers on float vectors (GCC vector extensions, which take the same
// arithmetic, comparison and ?: operators lane by lane). Both paths give the
// same bits because every block fixes here, once, the order of its float
// operations.
//
// Every function is a static template: each translation unit gets its own
// copy, compiled for that unit's instruction set. The renderer units are
// compiled for wider instruction sets than the rest of the engine, and a
// function with external linkage instantiated there could be merged with,
// and run instead of, the baseline copy. For the same reason nothing here
// uses the standard library.

#include <cstdint>

namespace quorelle {
namespace solenne {
namespace blocks {

/// Weight of each channel in the mono sum fed to the diffuser.
constexpr float kMonoSumGain = 0.5f;
/// Weight of the sum of one channel's early-reflection taps.
constexpr float kEarlyTapGain = 0.25f;
/// Weight of each half of the network's lines in its side of the late sound.
constexpr float kLateSideGain = 0.5f;
/// Scale of the mixed values written back to the lines: 1 / sqrt(16) makes
/// the sixteen-point Hadamard mixing orthogonal.
constexpr float kMixingGain = 0.25f;

/// The exponent field of a float's bits: all ones for NaN and the infinities.
constexpr int32_t kExponentBits = 0x7f800000;

/// x, or +0 where x is NaN or infinite. Non-finite samples must not enter the
/// reverberator's memory, where the feedback would keep them circulating
/// until the next reset. `Bits` is the integer type of x's size: uint32_t
/// for a float, the integer vector of as many lanes for a float vector.
template <typename Bits, typename Real>
[[gnu::always_inline]] static inline Real finiteOrZero(Real x) {
    Bits bits;
    __builtin_memcpy(&bits, &x, sizeof bits);
    bits = (bits & kExponentBits) != kExponentBits ? bits : Bits{};
    Real result;
    __builtin_memcpy(&result, &bits, sizeof result);
    return result;
}

/// One sample through an allpass stage of the diffuser, whose delay line
/// gives `delayed` for this sample: `signal` enters as the stage's input and
/// leaves as its output; returns what the stage writes to its line.
template <typename Real>
[[gnu::always_inline]] static inline Real allpass(Real delayed, Real gain, Real& signal) {
    const Real out = delayed - gain * signal;
    const Real toLine = gain * out + signal;
    signal = out;
    return toLine;
}

/// One step of a network line's one-pole low-pass filter: the new state (and
/// output) for input x. A pole of 0 passes x; nearer 1 the filter is darker.
template <typename Real>
[[gnu::always_inline]] static inline Real lowpass(Real state, Real x, Real pole) {
    return (state - x) * pole + x;
}

/// The unnormalised Hadamard transform of N = 2^k values in place, as k
/// stages of butterflies: in the stage for span h, each pair of elements h
/// apart becomes their sum and difference. Call with the default h = 1.
template <int h = 1, typename Real, int N>
[[gnu::always_inline]] static inline void hadamard(Real (&x)[N]) {
    static_assert(N > 1 && (N & (N - 1)) == 0, "the transform needs a power of two of values");
#pragma GCC unroll 16
    for (int j = 0; j < N; ++j) {
        if ((j & h) == 0) {
            const Real a = x[j];
            const Real b = x[j + h];
            x[j] = a + b;
            x[j + h] = a - b;
        }
    }
    if constexpr (2 * h < N) {
        hadamard<2 * h>(x);
    }
}

}  // namespace blocks
}  // namespace solenne
}  // namespace quorelle
