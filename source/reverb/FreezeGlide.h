#pragma once
// Freeze: the late network holds what it has. Frozen, every line passes its
// sound on unchanged (decay gain 1, no damping) and no new input enters the
// engine's histories, so neither the network nor the early reflections hear
// it; the dry sound and the mix are as always.
//
// Switching glides over kGlideSeconds in steps of kStepFrames frames, counted
// over the audio: at each step the share of freezing moves one step on, and
// the lines' gains and damping follow it for the step; the input fades frame
// by frame. Until the first step after switching on, everything is exactly
// as unfrozen.

#include <cmath>
#include <cstdint>

#include "reverb/StepClock.h"

namespace quorelle {
namespace solenne {

class FreezeGlide {
public:
    static constexpr int32_t kStepFrames = 64;
    static constexpr double kGlideSeconds = 0.05;

    void prepare(double sampleRate) {
        steps = static_cast<int32_t>(std::ceil(kGlideSeconds * sampleRate / kStepFrames));
        if (steps < 1) steps = 1;
        level = 0;
        previous = current = 0.0f;
        phase = 0;
    }
    void setOn(bool frozen) { on = frozen; }
    bool isOn() const { return on; }

    /// Whether anything differs from the unfrozen engine, now or from the next step.
    bool engaged() const { return on || level > 0 || previous != 0.0f; }
    /// Whether the share of freezing or the input's gain changes within this
    /// step or at the next one (runs must then end at steps).
    bool gliding() const { return (on ? level < steps : level > 0) || previous != current; }
    /// Frozen throughout: holding, with no input.
    bool holding() const { return on && level == steps && previous == 1.0f; }

    /// The share of freezing for the current step, 0 to 1.
    float share() const { return current; }
    /// The input's gain at frame `frame` (0-based) of the current step.
    float inputGain(int32_t frame) const {
        const float shareNow =
            previous + (current - previous) * (static_cast<float>(frame + 1) * (1.0f / kStepFrames));
        return 1.0f - shareNow;
    }
    /// A sample as it enters the engine at input gain `gain`: exactly zero,
    /// whatever the sample (not a number included), where the gain is 0.
    static float faded(float x, float gain) { return gain == 0.0f ? 0.0f : x * gain; }
    /// A line's gain for the current step, from its decay gain.
    float loopGain(float decayGain) const {
        if (current >= 1.0f) return 1.0f;
        if (current <= 0.0f) return decayGain;
        return decayGain + (1.0f - decayGain) * current;
    }
    /// The damping pole for the current step, from the one in use.
    float damping(float pole) const {
        if (current >= 1.0f) return 0.0f;
        return current <= 0.0f ? pole : pole * (1.0f - current);
    }

    /// The next step; called when `phase` is 0, before the step's first frame.
    void step() {
        previous = current;
        if (on && level < steps) {
            ++level;
        } else if (!on && level > 0) {
            --level;
        }
        current = level >= steps ? 1.0f : static_cast<float>(level) / static_cast<float>(steps);
    }
    /// Moves on `count` frames, exactly as rendering them would: without
    /// sound, or while nothing is engaged (every step then changes nothing).
    void advance(int32_t count) {
        if (!engaged()) {
            phase = (phase + count % kStepFrames) % kStepFrames;
            return;
        }
        inSteps<kStepFrames>(phase, count, [this] { step(); });
    }

    /// Frames into the current step (0: a step is due).
    int32_t phase = 0;

private:
    bool on = false;
    int32_t steps = 1;
    int32_t level = 0;
    float previous = 0.0f;
    float current = 0.0f;
};

}  // namespace solenne
}  // namespace quorelle
