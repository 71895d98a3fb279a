// The reverberator's per-frame signal flow: input history, early reflections,
// pre-delay, allpass diffuser, feedback delay network and output stage.
//
// This straightforward path is the reference: the block renderer behind
// process (ReverbEngineBlockwise.cpp) must give the same bits, so every sum
// keeps the order written here and in the building blocks both paths share
// (ReverbBlocks.h), all sample arithmetic is in float, and the file is built
// without contraction into fused multiply-adds.

#include <algorithm>
#include <cstdint>

#include "reverb/DenormalGuard.h"
#include "reverb/ReverbBlocks.h"
#include "reverb/ReverbEngine.h"

namespace quorelle {
namespace solenne {

ReverbEngine::LateSignal ReverbEngine::stepNetwork(float u) {
    float y[kNumLines];
    float x[kNumLines];
    const bool freezing = freeze.engaged();
    const float damping = freezing ? frozenDamping : smoothDamping;
    const float* loopGain = freezing ? frozenGain.data() : decayGain.data();
    if (modulatingBlock) {
        if (modulator.phase == 0) modulator.step(block.lineDelay);
        const LineModulator::Step& step = modulator.current();
        for (std::size_t k = 0; k < kNumLines; ++k) {
            const auto whole = static_cast<uint64_t>(step.delay[k]);
            const float x0 = lines[k].read(whole);
            const float x1 = lines[k].read(whole + 1);
            const float eta = LineModulator::etaAt(step, static_cast<int32_t>(k), modulator.phase);
            const float d = eta * (x0 - allpassState[k]) + x1;
            allpassState[k] = d;
            lowpassState[k] = blocks::lowpass(lowpassState[k], d, damping);
            y[k] = lowpassState[k];
        }
        modulator.phase = (modulator.phase + 1) % LineModulator::kStepFrames;
    } else {
        for (std::size_t k = 0; k < kNumLines; ++k) {
            const float d = lines[k].read(static_cast<uint64_t>(block.lineDelay[k]));
            lowpassState[k] = blocks::lowpass(lowpassState[k], d, damping);
            y[k] = lowpassState[k];
        }
    }
    for (std::size_t k = 0; k < kNumLines; ++k) {
        x[k] = y[k] * loopGain[k];
    }
    // Column 0 of the matrix is all +1: injecting into element 0 feeds every line.
    x[0] = x[0] + u;

    // Hadamard mixing; the gain on writing back makes it orthogonal.
    blocks::hadamard(x);
    for (std::size_t k = 0; k < kNumLines; ++k) {
        lines[k].write(blocks::kMixingGain * x[k]);
    }

    // The halves of the network make the two sides, taken after the filters.
    float sumL = 0.0f;
    float sumR = 0.0f;
    for (std::size_t k = 0; k < kNumLines / 2; ++k) {
        sumL = sumL + y[k];
    }
    for (std::size_t k = kNumLines / 2; k < kNumLines; ++k) {
        sumR = sumR + y[k];
    }
    return {blocks::kLateSideGain * sumL, blocks::kLateSideGain * sumR};
}

void ReverbEngine::processReference(const float* inL, const float* inR, float* outL, float* outR,
                                    int32_t numSamples) {
    // The same floating-point mode as process, whoever calls it.
    const DenormalGuard flushDenormals;
    // Controls move once per call, even for an empty block.
    beginBlock();
    modulatingBlock = modulator.active();
    // Never asleep here: the memory cleared on falling asleep carries on, and
    // process starts counting silence afresh.
    asleep = false;
    wroteZeros = false;
    silentFrames = 0;
    framesToCheck = 0;
    if (numSamples <= 0) {
        return;
    }
    renderFrames(inL, inR, outL, outR, numSamples);
}

ReverbEngine::LateSignal ReverbEngine::frameWet(float xL, float xR, const float* diffuserGain) {
    const auto preDelay = static_cast<uint64_t>(block.preDelaySamples);
    // Read before this frame's write: exactly preDelaySamples frames back.
    const float pL = preDelayL.read(preDelay);
    const float pR = preDelayR.read(preDelay);
    preDelayL.write(blocks::finiteOrZero<uint32_t>(xL));
    preDelayR.write(blocks::finiteOrZero<uint32_t>(xR));

    // After the write, so a tap of 1 is this frame's input.
    float erL = 0.0f;
    float erR = 0.0f;
    for (std::size_t k = 0; k < kNumErTaps; ++k) {
        const auto tap = static_cast<uint64_t>(erTap[k]);
        erL = erL + preDelayL.read(tap);
        erR = erR + preDelayR.read(tap);
    }
    erL = erL * blocks::kEarlyTapGain;
    erR = erR * blocks::kEarlyTapGain;

    float u = (pR + pL) * blocks::kMonoSumGain;
    for (std::size_t j = 0; j < kNumDiffusers; ++j) {
        const float d = diffusers[j].read(static_cast<uint64_t>(block.diffuserDelay[j]));
        diffusers[j].write(blocks::allpass(d, diffuserGain[j], u));
    }

    const LateSignal late = stepNetwork(u);
    const float earlyWeight = smoothEarlyLate;
    const float lateWeight = block.oneMinusEarlyLate;
    return {late.left * lateWeight + erL * earlyWeight, late.right * lateWeight + erR * earlyWeight};
}

void ReverbEngine::stepFreeze() {
    if (freeze.phase == 0) freeze.step();
    for (std::size_t k = 0; k < kNumLines; ++k) frozenGain[k] = freeze.loopGain(decayGain[k]);
    frozenDamping = freeze.damping(smoothDamping);
}

void ReverbEngine::renderFrames(const float* inL, const float* inR, float* outL, float* outR,
                                int32_t numSamples) {
    // Writes sample by sample, leaving the mirrors and the renderer job's
    // write positions behind.
    mirrorsCurrent = false;
    renderJobCurrent = false;
    float diffuserGain[kNumDiffusers];
    for (std::size_t j = 0; j < kNumDiffusers; ++j) {
        diffuserGain[j] = smoothDiffusion * kDiffuserGains[j];
    }
    const MixWeights mix = mixWeights();
    const bool freezing = freeze.engaged();
    if (!freezing) freeze.advance(numSamples);
    // The input as it enters the engine: faded out while freezing.
    auto entering = [&](float x) {
        if (!freezing) return x;
        return FreezeGlide::faded(x, freeze.inputGain(freeze.phase));
    };

    if (shaper.active() || freezing) {
        // The wet sound of a stretch of frames, then through the shaper to
        // the output; the inputs stay untouched until their own frame's output.
        float* wetL = wetScratch.data();
        float* wetR = wetScratch.data() + kernels::kMaxRunFrames;
        for (int32_t start = 0; start < numSamples; start += kernels::kMaxRunFrames) {
            const int32_t count = std::min(kernels::kMaxRunFrames, numSamples - start);
            for (int32_t i = 0; i < count; ++i) {
                if (freezing) stepFreeze();
                const LateSignal wet =
                    frameWet(entering(inL[start + i]), entering(inR[start + i]), diffuserGain);
                if (freezing) freeze.phase = (freeze.phase + 1) % FreezeGlide::kStepFrames;
                wetL[i] = wet.left;
                wetR[i] = wet.right;
            }
            shaper.shapeAndMix(wetL, wetR, inL + start, inR + start, outL + start, outR + start, count, mix);
        }
        return;
    }

    for (int32_t n = 0; n < numSamples; ++n) {
        // Both inputs are read before anything of this frame is written, which
        // makes in-place and fully aliased buffers safe.
        const float xL = inL[n];
        const float xR = inR[n];
        const LateSignal wet = frameWet(xL, xR, diffuserGain);
        outL[n] = (wet.left * mix.wet + mix.dry * xL) * mix.gainL;
        outR[n] = (wet.right * mix.wet + mix.dry * xR) * mix.gainR;
    }
}

}  // namespace solenne
}  // namespace quorelle
