// Set-up of the reverberator, the mapping of stored parameter values to the
// coefficients a block runs with, and the tail those values give. Processing
// is in ReverbEnginePerFrame.cpp (the reference path) and
// ReverbEngineBlockwise.cpp (the block renderer behind process).
//
// Every value here is computed in double unless it says float, and converted
// at fixed points, so that the result is the same on every build.

#include "reverb/ReverbEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>

#include "params/SolenneParams.h"
#include "reverb/ReverbKernels.h"

namespace quorelle {
namespace solenne {
namespace {

/// Room whose line lengths are tabulated between the smallest and the
/// largest (kRoomLengths4); rooms on either side interpolate towards it.
constexpr int32_t kMiddleRoom = 4;

/// Samples of delay memory beyond a line's or diffuser stage's longest delay.
constexpr double kDelayMemorySlack = 4.0;
/// Samples of input history beyond one second, the longest pre-delay.
constexpr int32_t kHistorySlack = 2;

/// Fraction of the remaining distance to its target that a smoothed control
/// covers per block.
constexpr float kSmoothingStep = 0.05f;

/// -2π: a one-pole low-pass filter with cutoff f at sample rate r has its
/// pole at exp(-2π f / r).
constexpr double kMinusTwoPi = -6.283185307179586;
/// Lowest damping cutoff.
constexpr double kMinCutoffHz = 20.0;
/// Highest damping cutoff, as a fraction of the sample rate (below Nyquist).
constexpr double kMaxCutoffPerRate = 0.45;

/// Decibels per factor of ten in amplitude.
constexpr double kDecibelsPerDecade = 20.0;

/// Longest pre-delay.
constexpr double kMaxPreDelayMs = 1000.0;
constexpr double kSecondsPerMs = 0.001;

/// Shortest reverb time the decay gains and the tail are computed for.
constexpr double kMinReverbTime = 0.05;
/// The decay over one reverb time, -60 dB, in decades of amplitude (-60 / 20).
constexpr double kDecadesPerReverbTime = -3.0;
/// Ceiling of a line's decay gain: the network always loses energy, however
/// long the reverb time.
constexpr double kMaxDecayGain = 0.9995;

/// Spread index s (1 to kMaxSpread) stands for an early-reflection spread of
/// kSpreadOffsetMs + s * kSpreadStepMs (30 to 120 ms); the tap table as
/// written spans kTapTableSpreadMs.
constexpr int32_t kSpreadStepMs = 10;
constexpr int32_t kSpreadOffsetMs = 20;
constexpr double kTapTableSpreadMs = 105.0;

/// Reverb times in the tail after the pre-delay and the path through the
/// room: by then the late sound has fallen 120 dB.
constexpr double kTailReverbTimes = 2.0;

/// The 32-bit integer nearest to x, halves away from zero. x must fit.
int32_t nearest(double x) { return static_cast<int32_t>(std::round(x)); }

/// x truncated toward zero to a 32-bit integer. x must fit.
int32_t truncate(double x) { return static_cast<int32_t>(x); }

/// Truncation toward zero that saturates instead of overflowing, for values
/// arriving from outside (a list index stored as a double); NaN gives 0.
int32_t truncateSaturating(double x) {
    if (std::isnan(x)) {
        return 0;
    }
    if (x <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
        return std::numeric_limits<int32_t>::min();
    }
    if (x >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
        return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(x);
}

int32_t clampIndex(int32_t value, int32_t hi) {
    if (value < 0) {
        return 0;
    }
    return value > hi ? hi : value;
}

/// A percentage as a fraction limited to 0..1, converted to float last.
float fractionOfPercent(double percent) {
    double fraction = percent / 100.0;
    if (fraction < 0.0) {
        fraction = 0.0;
    }
    if (fraction > 1.0) {
        fraction = 1.0;
    }
    return static_cast<float>(fraction);
}

/// One smoothing step in float: kSmoothingStep of the remaining distance per
/// block. The first block after prepare has no earlier sound to glide from:
/// it starts at the target.
void smoothTowards(float& value, float target, bool startAtTarget) {
    value = startAtTarget ? target : value + (target - value) * kSmoothingStep;
}

/// True when a and b have the same bits: a value that computes to the same
/// result, NaNs and signed zeros included.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

/// The linear gain of a level in decibels.
double gainOfDecibels(double dB) { return std::pow(10.0, dB / kDecibelsPerDecade); }

/// A pre-delay limited to 0..kMaxPreDelayMs.
double limitedPreDelayMs(double preDelayMs) {
    if (preDelayMs < 0.0) {
        preDelayMs = 0.0;
    }
    if (preDelayMs > kMaxPreDelayMs) {
        preDelayMs = kMaxPreDelayMs;
    }
    return preDelayMs;
}

}  // namespace

LineLengths roomNominalLengths(int32_t room) {
    room = clampIndex(room, kMaxRoom);
    const LineLengths* from = &kRoomLengths0;
    const LineLengths* to = &kRoomLengths4;
    double t = room * (1.0 / kMiddleRoom);
    if (room > kMiddleRoom) {
        from = &kRoomLengths4;
        to = &kRoomLengths9;
        t = (room - kMiddleRoom) / static_cast<double>(kMaxRoom - kMiddleRoom);
    }
    LineLengths lengths{};
    for (int32_t k = 0; k < kNumLines; ++k) {
        const auto i = static_cast<std::size_t>(k);
        const int32_t difference = (*to)[i] - (*from)[i];
        lengths[i] = nearest(difference * t + (*from)[i]);
    }
    return lengths;
}

void ReverbEngine::prepare(double newSampleRate, int32_t /*maxBlockSize*/) {
    if (!simdLevelChosen) simdLevel = defaultSimdLevel();
    sampleRate = usableSampleRate(newSampleRate);
    const double ratio = sampleRate / kReferenceRate;
    maxPreDelay = truncate(sampleRate) + kHistorySlack;

    // The histories hold the longest pre-delay or tap and one run of the block
    // renderer, which writes a run before it reads it back.
    const auto history = static_cast<uint64_t>(maxPreDelay) + kernels::kMaxRunFrames;
    // Each line is followed by a mirror of its start, as long as a run, which
    // the block renderer reads and writes across the end in one piece.
    const auto mirror = static_cast<uint64_t>(kernels::kMaxRunFrames);
    preDelayL.setMaxDelay(history, mirror);
    preDelayR.setMaxDelay(history, mirror);
    for (int32_t k = 0; k < kNumLines; ++k) {
        const auto i = static_cast<std::size_t>(k);
        // A modulated run reads up to kMaxModulationReach samples further.
        lines[i].setMaxDelay(static_cast<uint64_t>(kRoomLengths9[i] * ratio + kDelayMemorySlack),
                             mirror + kernels::kMaxModulationReach);
    }
    for (int32_t j = 0; j < kNumDiffusers; ++j) {
        const auto i = static_cast<std::size_t>(j);
        diffusers[i].setMaxDelay(static_cast<uint64_t>(kDiffuserLengths[i] * ratio + kDelayMemorySlack),
                                 mirror);
    }
    // The block renderer's working memory, with room to align it.
    renderScratch.assign(
        static_cast<std::size_t>(kernels::kScratchFloats) + kernels::kScratchAlignment / sizeof(float), 0.0f);
    wetScratch.assign(2 * static_cast<std::size_t>(kernels::kMaxRunFrames), 0.0f);
    frozenInput.assign(2 * static_cast<std::size_t>(kernels::kMaxRunFrames), 0.0f);
    frozenInputSilent = false;
    shaper.prepare(sampleRate);
    freeze.prepare(sampleRate);
    modulator.prepare(sampleRate);

    // Gains and taps depend on the rate: recompute them at the next block.
    roomUsed = -1.0;
    spreadUsed = -1;
    blockValuesValid = false;
    renderJobCurrent = false;
    smoothingStarted = false;
    asleep = false;
    sleepCount = 0;
    sleepChecks = 0;
    reset();
}

std::size_t ReverbEngine::heapBytes() const {
    std::size_t samples = preDelayL.size() + preDelayL.mirrorSize() + preDelayR.size() +
                          preDelayR.mirrorSize() + renderScratch.size() + wetScratch.size() +
                          frozenInput.size();
    for (const DelayLine& line : lines) {
        samples += line.size() + line.mirrorSize();
    }
    for (const DelayLine& stage : diffusers) {
        samples += stage.size() + stage.mirrorSize();
    }
    return samples * sizeof(float);
}

void ReverbEngine::reset() {
    for (DelayLine& line : lines) {
        line.clear();
    }
    for (DelayLine& stage : diffusers) {
        stage.clear();
    }
    preDelayL.clear();
    preDelayR.clear();
    lowpassState.fill(0.0f);
    allpassState.fill(0.0f);
    shaper.clear();
    mirrorsCurrent = true;
    // Cleared memory holds nothing: the next silent block may measure it and sleep.
    silentFrames = std::numeric_limits<int64_t>::max() / 2;
    framesToCheck = 0;
}

void ReverbEngine::setParameter(uint32_t id, double plainValue) {
    if (id == kReverbTime) {
        // Only a real change may cost a recomputation of the decay gains,
        // whoever hands the same value over again.
        if (plainValue == params.reverbTimeSeconds) {
            return;
        }
        roomUsed = -1.0;
    }
    storeParameter(params, id, plainValue);
    paramsTouched = true;
}

void ReverbEngine::storeParameter(ReverbParams& values, uint32_t id, double plainValue) {
    switch (id) {
        case kPreDelay:
            values.preDelayMs = plainValue;
            break;
        case kDiffusion:
            values.diffusionPercent = plainValue;
            break;
        case kBrightness:
            values.brightnessHz = plainValue;
            break;
        case kReverbTime:
            values.reverbTimeSeconds = plainValue;
            break;
        case kEarlyLate:
            values.earlyLatePercent = plainValue;
            break;
        case kMasterMix:
            values.mixPercent = plainValue;
            break;
        case kRoomSize:
            values.roomSize = truncateSaturating(plainValue + 0.5);
            break;
        case kErSpread:
            values.erSpread = truncateSaturating(plainValue + 0.5);
            break;
        case kOutputLevelL:
            values.outputLevelLdB = plainValue;
            break;
        case kOutputLevelR:
            values.outputLevelRdB = plainValue;
            break;
        case kLowCut:
            values.lowCutHz = plainValue;
            break;
        case kHighCut:
            values.highCutHz = plainValue;
            break;
        case kStereoWidth:
            values.widthPercent = plainValue;
            break;
        case kModulation:
            values.modulationPercent = plainValue;
            break;
        case kFreeze:
            values.freeze = plainValue >= 0.5;
            break;
        case kDucking:
            values.duckingDb = plainValue;
            break;
        case kPreDelaySync:
            values.preDelaySync = truncateSaturating(plainValue + 0.5);
            break;
        default:
            break;
    }
}

void ReverbEngine::beginBlock() {
    // Nothing stored since the last block and every smoothed control at rest:
    // this block's values are the last block's.
    if (!paramsTouched && blockValuesValid && smoothingSettled) {
        return;
    }
    if (paramsTouched || !blockValuesValid) {
        updateBlockValues();
        paramsTouched = false;
    }

    const bool startAtTarget = !smoothingStarted;
    smoothingStarted = true;
    const float before[] = {smoothDamping,   smoothGainL,     smoothGainR,
                            smoothDiffusion, smoothEarlyLate, smoothMix};
    smoothTowards(smoothDamping, block.dampingTarget, startAtTarget);
    smoothTowards(smoothGainL, block.gainTargetL, startAtTarget);
    smoothTowards(smoothGainR, block.gainTargetR, startAtTarget);
    smoothTowards(smoothDiffusion, fractionOfPercent(params.diffusionPercent), startAtTarget);
    smoothTowards(smoothEarlyLate, fractionOfPercent(params.earlyLatePercent), startAtTarget);
    smoothTowards(smoothMix, fractionOfPercent(params.mixPercent), startAtTarget);
    block.oneMinusEarlyLate = 1.0f - smoothEarlyLate;
    // The first step jumps to the targets; only a step of the glide that
    // changed nothing repeats itself.
    const float after[] = {smoothDamping,   smoothGainL,     smoothGainR,
                           smoothDiffusion, smoothEarlyLate, smoothMix};
    smoothingSettled = !startAtTarget && std::memcmp(before, after, sizeof before) == 0;
}

void ReverbEngine::updateBlockValues() {
    const double ratio = sampleRate / kReferenceRate;
    const int32_t room = clampIndex(params.roomSize, kMaxRoom);
    const int32_t spread = clampIndex(params.erSpread, kMaxSpread);
    // The block values depend only on the stored values and the sample rate:
    // each is recomputed when what it depends on changed (in its bits) since
    // the block that last computed it, and otherwise stays as it was.
    const bool fresh = !blockValuesValid;
    blockValuesValid = true;
    // Whether a delay the block renderer's run length depends on may change.
    bool delaysChanged = fresh;
    if (static_cast<double>(room) != roomUsed || spread != spreadUsed) {
        updateRoom(room, spread);
        delaysChanged = true;
    }

    if (fresh || room != blockInputs.roomSize) {
        delaysChanged = true;
        // Delays follow the room and rate at once, without smoothing.
        const LineLengths nominal = roomNominalLengths(room);
        for (std::size_t k = 0; k < block.lineDelay.size(); ++k) {
            block.lineDelay[k] = std::max(1, truncate(nominal[k] * ratio));
        }
        for (std::size_t j = 0; j < block.diffuserDelay.size(); ++j) {
            block.diffuserDelay[j] = std::max(1, truncate(ratio * kDiffuserLengths[j]));
        }
        blockInputs.roomSize = room;
    }

    if (fresh || !sameBits(params.brightnessHz, blockInputs.brightnessHz)) {
        double cutoff = params.brightnessHz;
        if (cutoff < kMinCutoffHz) {
            cutoff = kMinCutoffHz;
        }
        if (cutoff > kMaxCutoffPerRate * sampleRate) {
            cutoff = kMaxCutoffPerRate * sampleRate;
        }
        block.dampingTarget = static_cast<float>(std::exp(cutoff * kMinusTwoPi / sampleRate));
        blockInputs.brightnessHz = params.brightnessHz;
    }

    if (fresh || !sameBits(params.outputLevelLdB, blockInputs.outputLevelLdB)) {
        block.gainTargetL = static_cast<float>(gainOfDecibels(params.outputLevelLdB));
        blockInputs.outputLevelLdB = params.outputLevelLdB;
    }
    if (fresh || !sameBits(params.outputLevelRdB, blockInputs.outputLevelRdB)) {
        block.gainTargetR = static_cast<float>(gainOfDecibels(params.outputLevelRdB));
        blockInputs.outputLevelRdB = params.outputLevelRdB;
    }

    const double preDelayMs = preDelayInUseMs(params);
    if (fresh || !sameBits(preDelayMs, usedPreDelayMs)) {
        int32_t preDelay = nearest(preDelayMs * kSecondsPerMs * sampleRate);
        if (preDelay > maxPreDelay - 1) {
            preDelay = maxPreDelay - 1;
        }
        if (preDelay < 1) {
            preDelay = 1;
        }
        // A synced pre-delay follows a new tempo as a new PreDelay value
        // would: in whole samples, without a glide.
        block.preDelaySamples = preDelay;
        usedPreDelayMs = preDelayMs;
        delaysChanged = true;
    }
    if (delaysChanged) {
        runFrames = blockRunFrames();
        modulatedRunFrames = modulatedRunLength();
        renderJobCurrent = false;
    }
    shaper.setTargets(params.lowCutHz, params.highCutHz, params.widthPercent, monoOutput, params.duckingDb);
    freeze.setOn(params.freeze);
    modulator.setTarget(params.modulationPercent);
}

void ReverbEngine::setTempo(double bpm) {
    if (!(bpm > 0.0 && bpm <= kMaxTempoBpm) || bpm == params.tempoBpm) return;
    params.tempoBpm = bpm;
    // Only a synced pre-delay depends on it.
    if (params.preDelaySync > 0) paramsTouched = true;
}

double ReverbEngine::preDelayInUseMs(const ReverbParams& values) {
    const double quarters = syncNoteQuarters(values.preDelaySync);
    if (quarters <= 0.0) return limitedPreDelayMs(values.preDelayMs);
    const double bpm = values.tempoBpm > 0.0 && values.tempoBpm <= kMaxTempoBpm ? values.tempoBpm : 120.0;
    return limitedPreDelayMs(quarters * 60000.0 / bpm);
}

void ReverbEngine::setMonoOutput(bool mono) {
    if (mono == monoOutput) return;
    monoOutput = mono;
    paramsTouched = true;
}

void ReverbEngine::updateRoom(int32_t room, int32_t spread) {
    const double ratio = sampleRate / kReferenceRate;
    const LineLengths nominal = roomNominalLengths(room);

    // Each pass through a line loses 60 dB times (line time / reverb time).
    const double reverbTime = std::max(params.reverbTimeSeconds, kMinReverbTime);
    for (std::size_t k = 0; k < decayGain.size(); ++k) {
        const double gain =
            std::pow(10.0, (nominal[k] * ratio * kDecadesPerReverbTime) / (reverbTime * sampleRate));
        decayGain[k] = static_cast<float>(std::min(kMaxDecayGain, gain));
    }

    // Spread scales the tap pattern about its mean; "Auto" keeps it as is.
    const double scale = spread == 0 ? 1.0 : (spread * kSpreadStepMs + kSpreadOffsetMs) / kTapTableSpreadMs;
    for (std::size_t k = 0; k < erTap.size(); ++k) {
        int32_t tap = nearest(((kErTapTimes[k] - kErTapCenter) * scale + kErTapCenter) * ratio);
        if (tap > maxPreDelay - 1) {
            tap = maxPreDelay - 1;
        }
        if (tap < 1) {
            tap = 1;
        }
        erTap[k] = tap;
    }

    spreadUsed = spread;
    roomUsed = static_cast<double>(room);
}

int64_t ReverbEngine::tailSamples(const ReverbParams& values, double rate) {
    const double preDelayMs = preDelayInUseMs(values);
    const double reverbTime = std::max(values.reverbTimeSeconds, kMinReverbTime);
    // Before the late sound decays it passes the diffuser and the room's
    // longest line: with short reverb times that path dominates the tail.
    const LineLengths lengths = roomNominalLengths(values.roomSize);
    const double path = std::accumulate(kDiffuserLengths.begin(), kDiffuserLengths.end(), 0.0) +
                        *std::max_element(lengths.begin(), lengths.end());
    const double tail = std::ceil(rate * (preDelayMs * kSecondsPerMs + kTailReverbTimes * reverbTime)) +
                        std::ceil(path * rate / kReferenceRate);
    if (!(tail >= 0.0)) {
        return 0;
    }
    // The largest int64_t rounds up to 2^63, the first double beyond the range.
    if (tail >= static_cast<double>(std::numeric_limits<int64_t>::max())) {
        return std::numeric_limits<int64_t>::max();
    }
    return static_cast<int64_t>(tail);
}

}  // namespace solenne
}  // namespace quorelle
