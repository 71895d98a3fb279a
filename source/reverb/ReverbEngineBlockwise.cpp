// ReverbEngine::process: the per-frame signal flow of ReverbEnginePerFrame.cpp,
// rendered in runs of frames by a vectorised block renderer
// (ReverbKernelBody.inl) for the widest instruction set the processor has.
// The renderer works on the engine's own delay memory, so the two paths can
// take turns on one engine.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "reverb/DenormalGuard.h"
#include "reverb/ReverbEngine.h"
#include "reverb/ReverbKernels.h"

namespace quorelle {
namespace solenne {
namespace {

static_assert(kernels::kLines == kNumLines, "renderer and engine disagree on the lines");
static_assert(kernels::kStages == kNumDiffusers, "renderer and engine disagree on the stages");
static_assert(kernels::kTaps == kNumErTaps, "renderer and engine disagree on the taps");
static_assert(kernels::kModulationStep == LineModulator::kStepFrames,
              "renderer and engine disagree on the modulation's steps");
static_assert(kernels::kModulationStep % 16 == 0, "a renderer's group of frames never spans two steps");

/// Below this many frames per run the per-frame path is the faster one (only
/// at sample rates of a few hundred hertz, or with a pre-delay that nearly
/// fills a history).
constexpr int32_t kMinRunFrames = 16;

kernels::Ring ringOf(DelayLine& line) {
    return {line.writableData(), static_cast<uint64_t>(line.size()), line.writePosition(),
            static_cast<uint64_t>(line.mirrorSize())};
}

/// One call of the renderer for `level`.
void renderJobWith(kernels::BlockJob& job, SimdLevel level) {
    if (level == SimdLevel::kAvx512) {
        kernels::renderBlockAvx512(job);
    } else if (level == SimdLevel::kAvx2) {
        kernels::renderBlockAvx2(job);
    } else {
        kernels::renderBlockSse2(job);
    }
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

void ReverbEngine::setSimdLevel(SimdLevel level) {
    simdLevel = std::min(level, widestSimdLevel());
    simdLevelChosen = true;
}

namespace {
/// The renderer setProcessRenderer chose, as its number; -1 for none.
std::atomic<int> processRenderer{-1};
}  // namespace

void ReverbEngine::setProcessRenderer(SimdLevel level) {
    processRenderer.store(static_cast<int>(std::min(level, widestSimdLevel())));
}

void ReverbEngine::clearProcessRenderer() { processRenderer.store(-1); }

SimdLevel ReverbEngine::defaultSimdLevel() {
    const int pinned = processRenderer.load();
    return pinned >= 0 ? static_cast<SimdLevel>(pinned) : fastestRenderer().level;
}

namespace {

// Times every renderer on the same noise at 48 kHz in 512-frame blocks, in
// turns, so that a slow spell of the machine falls on all of them alike; the
// least time of each turn counts.
RendererChoice timeRenderers() {
    RendererChoice choice;
    const std::vector<SimdLevel> levels = ReverbEngine::simdLevelsHere();
    choice.level = levels.back();
    if (levels.size() < 2) {
        choice.timings.push_back({choice.level, 0.0});
        return choice;
    }
    constexpr int32_t kFrames = 512;
    constexpr int kBlocksPerTurn = 8;
    constexpr int kTurns = 9;
    std::vector<float> inL(kFrames), inR(kFrames), outL(kFrames), outR(kFrames);
    uint32_t seed = 0x2545f491u;
    for (int32_t i = 0; i < kFrames; ++i) {
        seed = seed * 1664525u + 1013904223u;
        inL[static_cast<std::size_t>(i)] = static_cast<float>(static_cast<int32_t>(seed)) * 0x1p-32f;
        seed = seed * 1664525u + 1013904223u;
        inR[static_cast<std::size_t>(i)] = static_cast<float>(static_cast<int32_t>(seed)) * 0x1p-32f;
    }
    std::vector<std::unique_ptr<ReverbEngine>> engines;
    for (const SimdLevel level : levels) {
        engines.push_back(std::make_unique<ReverbEngine>());
        engines.back()->setSimdLevel(level);
        engines.back()->prepare(48000.0, kFrames);
        for (int b = 0; b < kBlocksPerTurn; ++b)
            engines.back()->process(inL.data(), inR.data(), outL.data(), outR.data(), kFrames);
    }
    std::vector<double> best(levels.size(), 1e300);
    for (int turn = 0; turn < kTurns; ++turn) {
        for (std::size_t e = 0; e < engines.size(); ++e) {
            const auto start = std::chrono::steady_clock::now();
            for (int b = 0; b < kBlocksPerTurn; ++b)
                engines[e]->process(inL.data(), inR.data(), outL.data(), outR.data(), kFrames);
            const double ns =
                std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
            best[e] = std::min(best[e], ns / (kBlocksPerTurn * kFrames));
        }
    }
    std::size_t fastest = 0;
    for (std::size_t e = 0; e < engines.size(); ++e) {
        choice.timings.push_back({levels[e], best[e]});
        if (best[e] < best[fastest]) fastest = e;
    }
    choice.level = levels[fastest];
    return choice;
}

}  // namespace

const RendererChoice& ReverbEngine::fastestRenderer() {
    static const RendererChoice choice = timeRenderers();
    return choice;
}

int32_t ReverbEngine::modulatedRunLength() const {
    // Whole steps, and shorter by what a modulated read reaches beyond a
    // line's delay (the lines' mirrors are longer by kMaxModulationReach).
    int32_t shortest = std::numeric_limits<int32_t>::max();
    for (const int32_t delay : block.lineDelay) shortest = std::min(shortest, delay);
    const int32_t reach = modulator.reach();
    int32_t frames =
        std::min(shortest - reach, kernels::kMaxRunFrames + kernels::kMaxModulationReach - reach);
    frames = std::min(runFrames, frames);
    return frames - frames % LineModulator::kStepFrames;
}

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
        const kernels::Ring ring = ringOf(lines[i]);
        job.lines.data[k] = ring.data;
        job.lines.length[k] = ring.length;
        job.lines.writePos[k] = ring.writePos;
        job.lines.mirror[k] = ring.mirror;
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
    // The engine's own floating-point mode, whoever calls it: a decaying
    // tail must not sink into denormal numbers.
    const DenormalGuard flushDenormals;
    // Controls move once per call, even for an empty block.
    beginBlock();
    wroteZeros = false;
    if (numSamples <= 0) {
        return;
    }
    if (asleep) {
        if (stayAsleep(inL, inR, outL, outR, numSamples)) {
            wroteZeros = true;
            // The shaper's glides and the lines' sines go on as if it were awake.
            shaper.advance(numSamples);
            modulator.advance(numSamples, block.lineDelay);
            freeze.advance(numSamples);
            return;
        }
        asleep = false;  // from the memory cleared on falling asleep
    }
    const bool silentInput = sleepEnabled && silentBlock(inL, inR, numSamples);
    render(inL, inR, outL, outR, numSamples);
    if (sleepEnabled) {
        considerSleep(silentInput, numSamples);
    }
}

void ReverbEngine::render(const float* inL, const float* inR, float* outL, float* outR, int32_t numSamples) {
    modulatingBlock = modulator.active();
    const int32_t modulatedRun = modulatingBlock ? modulatedRunFrames : runFrames;
    if (runFrames < kMinRunFrames || modulatedRun < kMinRunFrames || renderScratch.empty()) {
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

    const bool shaping = shaper.active();
    const bool freezing = freeze.engaged();
    if (!freezing) freeze.advance(numSamples);
    if (!shaping && !modulatingBlock && !freezing) {
        job.inL = inL;
        job.inR = inR;
        job.outL = outL;
        job.outR = outR;
        job.numSamples = numSamples;
        job.wetL = nullptr;
        job.wetR = nullptr;
        job.modulation = nullptr;
        renderJobWith(job, simdLevel);
    } else {
        // Run by run: the lines' modulation worked out for each, the wet
        // sound through the shaper before it meets the dry. Freezing, the
        // renderer takes the input as it enters the engine (faded out) and
        // the dry sound is mixed from the input itself; while the freeze
        // glides, runs end at its steps.
        const MixWeights mix = mixWeights();
        const bool wet = shaping || freezing;
        job.wetL = wet ? wetScratch.data() : nullptr;
        job.wetR = wet ? wetScratch.data() + kernels::kMaxRunFrames : nullptr;
        job.modulation = modulatingBlock ? &modulationJob : nullptr;
        for (int32_t offset = 0; offset < numSamples;) {
            int32_t count = std::min(runFrames, numSamples - offset);
            if (modulatingBlock) {
                const int32_t phase = modulator.phase;
                count = std::min(phase != 0 ? LineModulator::kStepFrames - phase : modulatedRun,
                                 numSamples - offset);
            }
            if (freezing) {
                stepFreeze();
                // Within a step of the modulation, or from its start.
                if (freeze.gliding()) count = std::min(count, FreezeGlide::kStepFrames - freeze.phase);
            }
            if (modulatingBlock) fillModulation(count);
            job.inL = inL + offset;
            job.inR = inR + offset;
            if (freezing) {
                std::copy(frozenGain.begin(), frozenGain.end(), job.decayGain);
                job.damping = frozenDamping;
                float* fadedL = frozenInput.data();
                float* fadedR = frozenInput.data() + kernels::kMaxRunFrames;
                if (freeze.holding()) {
                    // Nothing enters: zeros, written once for as long as it holds.
                    if (!frozenInputSilent) {
                        std::fill(frozenInput.begin(), frozenInput.end(), 0.0f);
                        frozenInputSilent = true;
                    }
                } else {
                    frozenInputSilent = false;
                    for (int32_t i = 0; i < count; ++i) {
                        const float g = freeze.inputGain((freeze.phase + i) % FreezeGlide::kStepFrames);
                        fadedL[i] = FreezeGlide::faded(inL[offset + i], g);
                        fadedR[i] = FreezeGlide::faded(inR[offset + i], g);
                    }
                }
                job.inL = fadedL;
                job.inR = fadedR;
                freeze.phase = (freeze.phase + count) % FreezeGlide::kStepFrames;
            }
            job.outL = outL + offset;
            job.outR = outR + offset;
            job.numSamples = count;
            renderJobWith(job, simdLevel);
            if (wet) {
                shaper.shapeAndMix(job.wetL, job.wetR, inL + offset, inR + offset, outL + offset,
                                   outR + offset, count, mix);
            }
            offset += count;
        }
        if (freezing) std::copy(decayGain.begin(), decayGain.end(), job.decayGain);
    }

    preDelayL.moveWritePosition(job.historyL.writePos);
    preDelayR.moveWritePosition(job.historyR.writePos);
    for (int32_t j = 0; j < kNumDiffusers; ++j) {
        diffusers[static_cast<std::size_t>(j)].moveWritePosition(job.diffusers[j].writePos);
    }
    for (int32_t k = 0; k < kNumLines; ++k) {
        lines[static_cast<std::size_t>(k)].moveWritePosition(job.lines.writePos[k]);
    }
}

void ReverbEngine::fillModulation(int32_t count) {
    kernels::LineModulation& m = modulationJob;
    m.stepFrame = modulator.phase;
    m.allpass = allpassState.data();
    // The run's steps: the one under way, then one at each step's start.
    int32_t steps = 0;
    std::array<int32_t, kNumLines> longest{};
    for (int32_t frame = 0; frame < count; ++steps) {
        if (modulator.phase == 0) modulator.step(block.lineDelay);
        const LineModulator::Step& step = modulator.current();
        for (int32_t k = 0; k < kNumLines; ++k) {
            const auto i = static_cast<std::size_t>(k);
            m.offset[steps][k] = step.delay[i];
            m.etaStart[steps][k] = step.etaStart[i];
            m.etaSlope[steps][k] = step.etaSlope[i];
            longest[i] = steps == 0 ? step.delay[i] : std::max(longest[i], step.delay[i]);
        }
        const int32_t n = std::min(count - frame, LineModulator::kStepFrames - modulator.phase);
        modulator.phase = (modulator.phase + n) % LineModulator::kStepFrames;
        frame += n;
    }
    // Each line's reads from the sample before the oldest one the run takes:
    // frame j of step s reads base + j + (longest + 1 - delay of s).
    for (int32_t k = 0; k < kNumLines; ++k) {
        const auto i = static_cast<std::size_t>(k);
        const kernels::LineRings& rings = renderJob.lines;
        const uint64_t back = static_cast<uint64_t>(longest[i]) + 1;
        const uint64_t from = rings.writePos[k];
        const uint64_t at = from >= back ? from - back : from + rings.length[k] - back;
        m.base[k] = rings.data[k] + at;
        for (int32_t s = 0; s < steps; ++s) m.offset[s][k] = longest[i] + 1 - m.offset[s][k];
    }
}

}  // namespace solenne
}  // namespace quorelle
