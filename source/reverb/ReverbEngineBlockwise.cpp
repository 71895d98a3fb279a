// ReverbEngine::process: the per-frame signal flow of ReverbEnginePerFrame.cpp,
// rendered in runs of frames by a vectorised block renderer
// (ReverbKernelBody.inl) for the widest instruction set the processor has.
// The renderer works on the engine's own delay memory, so the two paths can
// take turns on one engine.

#include <algorithm>
#include <cstdint>

#include "reverb/ReverbEngine.h"
#include "reverb/ReverbKernels.h"

namespace quorelle {
namespace solenne {
namespace {

static_assert(kernels::kLines == kNumLines, "renderer and engine disagree on the lines");
static_assert(kernels::kStages == kNumDiffusers, "renderer and engine disagree on the stages");
static_assert(kernels::kTaps == kNumErTaps, "renderer and engine disagree on the taps");

/// Below this many frames per run the per-frame path is the faster one (only
/// at sample rates of a few hundred hertz, or with a pre-delay that nearly
/// fills a history).
constexpr int32_t kMinRunFrames = 16;

kernels::Ring ringOf(DelayLine& line) {
    return {line.writableData(), static_cast<uint64_t>(line.size()), line.writePosition(),
            static_cast<uint64_t>(line.mirrorSize())};
}

}  // namespace

SimdLevel ReverbEngine::widestSimdLevel() {
#if defined(__x86_64__)
    // Also checks that the operating system saves the wide registers.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f")) {
        return SimdLevel::kAvx512;
    }
    if (__builtin_cpu_supports("avx2")) {
        return SimdLevel::kAvx2;
    }
#endif
    return SimdLevel::kSse2;
}

std::vector<SimdLevel> ReverbEngine::simdLevelsHere() {
    std::vector<SimdLevel> levels;
    for (const SimdLevel level : {SimdLevel::kSse2, SimdLevel::kAvx2, SimdLevel::kAvx512}) {
        if (level <= widestSimdLevel()) {
            levels.push_back(level);
        }
    }
    return levels;
}

const char* simdLevelName(SimdLevel level) {
    switch (level) {
        case SimdLevel::kAvx512:
            return "AVX-512";
        case SimdLevel::kAvx2:
            return "AVX2";
        default:
            return "SSE2";
    }
}

void ReverbEngine::setSimdLevel(SimdLevel level) { simdLevel = std::min(level, widestSimdLevel()); }

int32_t ReverbEngine::blockRunFrames() const {
    // A run may not be longer than any network line: it then reads only what
    // earlier runs wrote.
    int32_t frames = kernels::kMaxRunFrames;
    for (const int32_t delay : block.lineDelay) {
        frames = std::min(frames, delay);
    }
    // A run is written into the histories before they are read; that must not
    // overwrite anything the run still reads (frame i reads frame i - preDelay
    // and frames i + 1 - tap).
    int32_t longest = block.preDelaySamples;
    for (const int32_t tap : erTap) {
        longest = std::max(longest, tap - 1);
    }
    const auto history = static_cast<int64_t>(std::min(preDelayL.size(), preDelayR.size()));
    return static_cast<int32_t>(std::min<int64_t>(frames, history - longest));
}

void ReverbEngine::fillRenderJob() {
    kernels::BlockJob& job = renderJob;
    job.runFrames = runFrames;
    job.historyL = ringOf(preDelayL);
    job.historyR = ringOf(preDelayR);
    for (int32_t j = 0; j < kNumDiffusers; ++j) {
        const auto i = static_cast<std::size_t>(j);
        job.diffusers[j] = ringOf(diffusers[i]);
        job.diffuserDelay[j] = block.diffuserDelay[i];
    }
    for (int32_t k = 0; k < kNumLines; ++k) {
        const auto i = static_cast<std::size_t>(k);
        job.lines[k] = ringOf(lines[i]);
        job.lineDelay[k] = block.lineDelay[i];
        job.decayGain[k] = decayGain[i];
    }
    job.preDelay = block.preDelaySamples;
    for (int32_t k = 0; k < kNumErTaps; ++k) {
        job.erTap[k] = erTap[static_cast<std::size_t>(k)];
    }
    const auto address = reinterpret_cast<std::uintptr_t>(renderScratch.data());
    const auto alignment = static_cast<std::uintptr_t>(kernels::kScratchAlignment);
    job.scratch = renderScratch.data() + ((alignment - address % alignment) % alignment) / sizeof(float);
    renderJobCurrent = true;
}

void ReverbEngine::process(const float* inL, const float* inR, float* outL, float* outR, int32_t numSamples) {
    // Controls move once per call, even for an empty block.
    beginBlock();
    if (numSamples <= 0) {
        return;
    }
    if (runFrames < kMinRunFrames || renderScratch.empty()) {
        renderFrames(inL, inR, outL, outR, numSamples);
        return;
    }

    if (!mirrorsCurrent) {
        preDelayL.refreshMirror();
        preDelayR.refreshMirror();
        for (DelayLine& stage : diffusers) {
            stage.refreshMirror();
        }
        for (DelayLine& line : lines) {
            line.refreshMirror();
        }
        mirrorsCurrent = true;
    }

    kernels::BlockJob& job = renderJob;
    if (!renderJobCurrent) {
        fillRenderJob();
    }
    job.inL = inL;
    job.inR = inR;
    job.outL = outL;
    job.outR = outR;
    job.numSamples = numSamples;
    for (int32_t j = 0; j < kNumDiffusers; ++j) {
        job.diffuserGain[j] = smoothDiffusion * kDiffuserGains[static_cast<std::size_t>(j)];
    }
    job.damping = smoothDamping;
    job.earlyWeight = smoothEarlyLate;
    job.lateWeight = block.oneMinusEarlyLate;
    job.wetWeight = smoothMix;
    job.dryWeight = 1.0f - smoothMix;
    job.gainL = smoothGainL;
    job.gainR = smoothGainR;
    job.lowpassState = lowpassState.data();
    job.stageTicks = stageTicks;

    if (simdLevel == SimdLevel::kAvx512) {
        kernels::renderBlockAvx512(job);
    } else if (simdLevel == SimdLevel::kAvx2) {
        kernels::renderBlockAvx2(job);
    } else {
        kernels::renderBlockSse2(job);
    }

    preDelayL.moveWritePosition(job.historyL.writePos);
    preDelayR.moveWritePosition(job.historyR.writePos);
    for (int32_t j = 0; j < kNumDiffusers; ++j) {
        diffusers[static_cast<std::size_t>(j)].moveWritePosition(job.diffusers[j].writePos);
    }
    for (int32_t k = 0; k < kNumLines; ++k) {
        lines[static_cast<std::size_t>(k)].moveWritePosition(job.lines[k].writePos);
    }
}

}  // namespace solenne
}  // namespace quorelle
