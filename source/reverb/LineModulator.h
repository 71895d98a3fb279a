#pragma once
// Slow modulation of the network lines' delays, which breaks up the metallic
// ringing of long tails. Each line has its own sine of a rate that shares no
// simple ratio with the others' (0.3 to 1 Hz); at 100 % a delay shortens by
// up to kDepthSeconds and comes back. A delay only ever shortens, so a
// modulated line reads nothing older than its unmodulated length, which the
// delay memory and the sleeping bound already cover.
//
// A modulated read is a first-order allpass fractional delay: with the delay
// D = I + f (f from 0.5 to 1.5), the line's output is
//     a(n) = eta (x(n - I) - a(n - 1)) + x(n - I - 1),  eta = (1 - f) / (1 + f),
// which passes every frequency at full level (a frozen tail keeps its highs).
// The delays are worked out in steps of kStepFrames frames, counted over the
// audio: for a step each line keeps its I and its eta moves in a straight line
// from the step's start to its end. At 0 % (and landed there) the lines are
// read as without modulation.

#include <array>
#include <cstdint>

#include "reverb/ReverbTables.h"

namespace quorelle {
namespace solenne {

class LineModulator {
public:
    static constexpr int32_t kStepFrames = 128;
    /// The largest shortening of a delay, at 100 %.
    static constexpr double kDepthSeconds = 0.00035;

    /// The reads of one step, line by line.
    struct Step {
        std::array<int32_t, kNumLines> delay{};  ///< I: the newer of the two samples read is I frames back
        std::array<float, kNumLines> etaStart{};
        std::array<float, kNumLines> etaSlope{};  ///< per frame of the step
    };

    /// Sets the rate and starts every line's sine afresh; off until a target.
    void prepare(double sampleRate);
    /// The modulation this block aims at, in percent (limited to 0..100).
    void setTarget(double percent);
    /// Whether reads are modulated (or will be, on the way to a target).
    bool active() const { return depth != 0.0 || target != 0.0; }
    /// The most samples a delay can shorten by, at 100 %, rounded up, plus
    /// the second sample an allpass read takes.
    int32_t reach() const { return maxShortening + 2; }

    /// The next step for delays `lineDelay`: the glide and the sines move on
    /// by one step. Called when `phase` is 0, before the step's first frame.
    void step(const std::array<int32_t, kNumLines>& lineDelay);
    /// The current step.
    const Step& current() const { return now; }
    /// Frames into the current step (0: a step is due).
    int32_t phase = 0;
    /// Moves on `count` frames without sound (while the engine sleeps),
    /// exactly as rendering them would.
    void advance(int32_t count, const std::array<int32_t, kNumLines>& lineDelay);

    /// The eta of frame `frame` of a step for line k: what every path uses.
    static float etaAt(const Step& s, int32_t k, int32_t frame) {
        const auto i = static_cast<std::size_t>(k);
        return s.etaStart[i] + s.etaSlope[i] * static_cast<float>(frame);
    }

    double getDepth() const { return depth; }

private:
    double rate = 44100.0;
    double fullDepth = 0.0;  ///< samples at 100 %
    int32_t maxShortening = 0;
    double share = 0.0;  ///< of the remaining distance the depth glides per step
    double target = 0.0;
    double depth = 0.0;                                      ///< samples, at the current step's end
    std::array<double, kNumLines> cosine{}, sine{};          ///< each line's phase at the step's end
    std::array<double, kNumLines> turnCosine{}, turnSine{};  ///< one step's turn
    /// Each line's delay at the latest step's end, the length it was worked
    /// out for, and its eta there for the step's whole part: where the next
    /// step starts.
    std::array<double, kNumLines> endDelay{};
    std::array<int32_t, kNumLines> endLength{};
    std::array<double, kNumLines> endEta{};
    Step now;
};

}  // namespace solenne
}  // namespace quorelle
