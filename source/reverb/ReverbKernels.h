#pragma once
// The interface between ReverbEngine and its vectorised block renderers.
//
// A renderer is compiled once per instruction set, in a translation unit of
// its own; the engine calls the widest one the processor supports. Only plain
// data crosses this boundary (no standard-library types), so that nothing
// compiled for a wider instruction set can be shared with, and picked up by,
// code that runs on narrower processors.

#include <cstdint>

namespace quorelle {
namespace solenne {
namespace kernels {

constexpr int32_t kLines = 16;  ///< network lines (kNumLines)
constexpr int32_t kStages = 6;  ///< diffuser stages (kNumDiffusers)
constexpr int32_t kTaps = 16;   ///< early-reflection taps per channel (kNumErTaps)

/// Most frames a renderer handles in one run. Runs are bounded further by the
/// shortest network line (see BlockJob::runFrames).
constexpr int32_t kMaxRunFrames = 256;

/// Floats of working memory a renderer needs (BlockJob::scratch), allocated
/// once with the engine's delay memory.
constexpr int32_t kScratchFloats = kMaxRunFrames * (1 + kLines);
/// Alignment of that memory in bytes: a cache line, which aligns every vector.
constexpr int32_t kScratchAlignment = 64;

/// The stages a renderer can time separately (BlockJob::stageTicks).
enum Stage : int32_t {
    kStageInput = 0,  ///< histories, pre-delay and where the taps read
    kStageDiffuser,   ///< the allpass stages
    kStageNetwork,    ///< network, early-reflection sums and output, in one pass
    kStageCount
};

/// A circular buffer as a renderer sees it: `length` samples, where the
/// sample written `d` writes ago (1 <= d <= length) sits `d` positions before
/// writePos, wrapping at the start. After them, `mirror` more samples repeat
/// the first `mirror` ones, so that a run of up to `mirror` samples from any
/// position reads (and is written) in one piece; a renderer keeps the two in
/// agreement when it writes.
struct Ring {
    float* data;
    uint64_t length;
    uint64_t writePos;  ///< below length
    uint64_t mirror;  ///< min(kMaxRunFrames, length); for the lines min(kMaxRunFrames + kMaxModulationReach,
                      ///< length)
};

/// The network's lines as rings, field by field across the lines (line k is
/// {data[k], length[k], writePos[k], mirror[k]}), so that a renderer finds
/// where every line is read and written with a few vector operations.
struct LineRings {
    float* data[kLines];
    uint64_t length[kLines];
    uint64_t writePos[kLines];
    uint64_t mirror[kLines];
};

/// Frames of one step of the lines' modulation (LineModulator::kStepFrames).
constexpr int32_t kModulationStep = 128;
/// How far beyond a run's length a modulated run may read a line: the
/// lines' mirrors are that much longer than a run.
constexpr int32_t kMaxModulationReach = 128;
/// Steps a run can touch: its first frame may lie anywhere in a step.
constexpr int32_t kModulationSteps = kMaxRunFrames / kModulationStep + 1;

/// How a run reads the lines while they are modulated. Frame j of the run
/// lies in step (stepFrame + j) / kModulationStep, at frame (stepFrame + j)
/// % kModulationStep of it; in step s line k reads x0 = base[k][j +
/// offset[s][k]] and x1, the sample before it, and gives
///     a = eta * (x0 - a') + x1,  eta = etaStart[s][k] + etaSlope[s][k] * frame,
/// a' its previous output (allpass[k]), in place of its unmodulated read. A
/// run starts at a step's first frame, or ends at a step's end, so that no
/// group of frames a renderer takes together spans two steps.
struct LineModulation {
    const float* base[kLines];
    int32_t stepFrame;
    int32_t offset[kModulationSteps][kLines];
    float etaStart[kModulationSteps][kLines];
    float etaSlope[kModulationSteps][kLines];
    float* allpass;  ///< kLines values, read at the start, updated at the end
};

/// One block's work: the engine's memory, its block values and the audio.
/// A renderer leaves the rings (contents and write positions) and
/// lowpassState exactly as the per-frame reference path would leave the
/// engine's memory; it does not touch the DelayLine objects, to which the
/// engine then copies the rings' write positions.
struct BlockJob {
    const float* inL;
    const float* inR;
    float* outL;
    float* outR;
    int32_t numSamples;  ///< above 0

    /// Frames per run, 1 to kMaxRunFrames. Must not exceed any line delay (a
    /// run then reads only what earlier runs wrote), nor the history length
    /// minus the longest history delay (pre-delay, or tap - 1), so that a run
    /// can be written into the histories before they are read.
    int32_t runFrames;

    Ring historyL;  ///< the two histories have one length and one write position
    Ring historyR;
    Ring diffusers[kStages];
    LineRings lines;

    int32_t preDelay;
    int32_t erTap[kTaps];
    int32_t diffuserDelay[kStages];  ///< each at least 1 and below its ring's length
    int32_t lineDelay[kLines];

    float diffuserGain[kStages];
    float decayGain[kLines];
    float damping;
    float earlyWeight;
    float lateWeight;
    float wetWeight;
    float dryWeight;
    float gainL;
    float gainR;

    /// Null, or where the wet sound (late and early, weighted) of every frame
    /// goes instead of the output, which is then left alone and the dry input
    /// not read for it: numSamples floats each, from the block's first frame.
    float* wetL;
    float* wetR;
    /// Null, or how the lines are read while they are modulated.
    const LineModulation* modulation;

    float* lowpassState;  ///< kLines values, read at the start, updated at the end
    float* scratch;       ///< kScratchFloats floats, aligned to kScratchAlignment bytes

    /// Null, or kStageCount counters to which the renderer adds the
    /// processor's time-stamp ticks spent in each stage (for benchmarks).
    uint64_t* stageTicks;
};

/// The renderers. Each must only be called on a processor that has its
/// instruction set; both give the same bits.
void renderBlockSse2(BlockJob& job);
void renderBlockAvx2(BlockJob& job);
void renderBlockAvx512(BlockJob& job);

/// Whether every sample of both inputs is exactly zero (either sign), for
/// each instruction set.
bool silentInputsSse2(const float* inL, const float* inR, int32_t numSamples);
bool silentInputsAvx2(const float* inL, const float* inR, int32_t numSamples);
bool silentInputsAvx512(const float* inL, const float* inR, int32_t numSamples);
/// The same, writing zeros to the outputs in the same pass as far as it
/// got (all of them when it answers true). The outputs must not overlap the
/// inputs.
bool silenceIfSilentSse2(const float* inL, const float* inR, float* outL, float* outR, int32_t numSamples);
bool silenceIfSilentAvx2(const float* inL, const float* inR, float* outL, float* outR, int32_t numSamples);
bool silenceIfSilentAvx512(const float* inL, const float* inR, float* outL, float* outR, int32_t numSamples);

}  // namespace kernels
}  // namespace solenne
}  // namespace quorelle
