#pragma once
// The engine's glides move in steps of a fixed number of frames, counted over
// the audio, so that a result never depends on how the audio is split into
// calls: each takes its step when its phase (frames into the current step)
// is 0, and works on the frames up to the step's end in one piece.

#include <cstdint>

namespace quorelle {
namespace solenne {

/// Splits `count` frames at the step boundaries of a clock of kStepFrames
/// frames that stands at `phase`: before a piece that starts a step, calls
/// `step()`; then `piece(done, n)` for the piece's n frames from frame `done`
/// of the call on (the phase still at the piece's start); then moves `phase`
/// on by n.
template <int32_t kStepFrames, typename Step, typename Piece>
inline void inSteps(int32_t& phase, int32_t count, Step&& step, Piece&& piece) {
    for (int32_t done = 0; done < count;) {
        if (phase == 0) step();
        const int32_t n = count - done < kStepFrames - phase ? count - done : kStepFrames - phase;
        piece(done, n);
        phase = (phase + n) % kStepFrames;
        done += n;
    }
}

/// inSteps with nothing to do for the frames between the steps.
template <int32_t kStepFrames, typename Step>
inline void inSteps(int32_t& phase, int32_t count, Step&& step) {
    inSteps<kStepFrames>(phase, count, step, [](int32_t, int32_t) {});
}

}  // namespace solenne
}  // namespace quorelle
