// Set-up of the reverberator and the mapping of stored parameter values to the
// coefficients a block runs with. Per-frame processing is in
// ReverbEngineProcess.cpp.
//
// Every value here is computed in double unless it says float, and converted
// at fixed points, so that the result is the same on every build.

#include "reverb/ReverbEngine.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "reverb/ReverbKernels.h"
#include "params/SolenneParams.h"

namespace quorelle {
namespace solenne {
namespace {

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

/// One smoothing step in float: 5 % of the remaining distance per block. The
/// first block after prepare has no earlier sound to glide from: it starts at
/// the target.
void smoothTowards(float& value, float target, bool startAtTarget) {
    value = startAtTarget ? target : value + (target - value) * 0.05f;
}

}  // namespace

LineLengths roomNominalLengths(int32_t room) {
    room = clampIndex(room, kMaxRoom);
    const LineLengths* from = &kRoomLengths0;
    const LineLengths* to = &kRoomLengths4;
    double t = room * 0.25;
    if (room > 4) {
        from = &kRoomLengths4;
        to = &kRoomLengths9;
        t = (room - 4) / 5.0;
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
    sampleRate = usableSampleRate(newSampleRate);
    const double ratio = sampleRate / kReferenceRate;
    maxPreDelay = truncate(sampleRate) + 2;

    preDelayL.setMaxDelay(static_cast<uint64_t>(maxPreDelay));
    preDelayR.setMaxDelay(static_cast<uint64_t>(maxPreDelay));
    for (int32_t k = 0; k < kNumLines; ++k) {
        const auto i = static_cast<std::size_t>(k);
        lines[i].setMaxDelay(static_cast<uint64_t>(kRoomLengths9[i] * ratio + 4.0));
    }
    for (int32_t j = 0; j < kNumDiffusers; ++j) {
        const auto i = static_cast<std::size_t>(j);
        diffusers[i].setMaxDelay(static_cast<uint64_t>(kDiffuserLengths[i] * ratio + 4.0));
    }
    // The block renderer's working memory; room to align it to 64 bytes.
    renderScratch.assign(static_cast<std::size_t>(kernels::kScratchFloats) + 16, 0.0f);

    // Gains and taps depend on the rate: recompute them at the next block.
    roomUsed = -1.0;
    spreadUsed = -1;
    smoothingStarted = false;
    reset();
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
}

void ReverbEngine::setParameter(uint32_t id, double plainValue) {
    switch (id) {
        case kPreDelay:
            params.preDelayMs = plainValue;
            break;
        case kDiffusion:
            params.diffusionPercent = plainValue;
            break;
        case kBrightness:
            params.brightnessHz = plainValue;
            break;
        case kReverbTime:
            // The processor pushes every value every block; only a real change
            // may cost a recomputation of the decay gains.
            if (plainValue != params.reverbTimeSeconds) {
                params.reverbTimeSeconds = plainValue;
                roomUsed = -1.0;
            }
            break;
        case kEarlyLate:
            params.earlyLatePercent = plainValue;
            break;
        case kMasterMix:
            params.mixPercent = plainValue;
            break;
        case kRoomSize:
            params.roomSize = truncateSaturating(plainValue + 0.5);
            break;
        case kErSpread:
            params.erSpread = truncateSaturating(plainValue + 0.5);
            break;
        case kOutputLevelL:
            params.outputLevelLdB = plainValue;
            break;
        case kOutputLevelR:
            params.outputLevelRdB = plainValue;
            break;
        default:
            break;
    }
}

void ReverbEngine::beginBlock() {
    const double ratio = sampleRate / kReferenceRate;
    const int32_t room = clampIndex(params.roomSize, kMaxRoom);
    const int32_t spread = clampIndex(params.erSpread, kMaxSpread);
    if (static_cast<double>(room) != roomUsed || spread != spreadUsed) {
        updateRoom(room, spread);
    }

    // Delays follow the room and rate at once, without smoothing.
    const LineLengths nominal = roomNominalLengths(room);
    for (std::size_t k = 0; k < block.lineDelay.size(); ++k) {
        block.lineDelay[k] = std::max(1, truncate(nominal[k] * ratio));
    }
    for (std::size_t j = 0; j < block.diffuserDelay.size(); ++j) {
        block.diffuserDelay[j] = std::max(1, truncate(ratio * kDiffuserLengths[j]));
    }

    double cutoff = params.brightnessHz;
    if (cutoff < 20.0) {
        cutoff = 20.0;
    }
    if (cutoff > 0.45 * sampleRate) {
        cutoff = 0.45 * sampleRate;
    }
    block.dampingTarget = static_cast<float>(std::exp(cutoff * -6.283185307179586 / sampleRate));

    block.gainTargetL = static_cast<float>(std::pow(10.0, params.outputLevelLdB / 20.0));
    block.gainTargetR = static_cast<float>(std::pow(10.0, params.outputLevelRdB / 20.0));

    double preDelayMs = params.preDelayMs;
    if (preDelayMs < 0.0) {
        preDelayMs = 0.0;
    }
    if (preDelayMs > 1000.0) {
        preDelayMs = 1000.0;
    }
    int32_t preDelay = nearest(preDelayMs * 0.001 * sampleRate);
    if (preDelay > maxPreDelay - 1) {
        preDelay = maxPreDelay - 1;
    }
    if (preDelay < 1) {
        preDelay = 1;
    }
    block.preDelaySamples = preDelay;

    const bool startAtTarget = !smoothingStarted;
    smoothingStarted = true;
    smoothTowards(smoothDamping, block.dampingTarget, startAtTarget);
    smoothTowards(smoothGainL, block.gainTargetL, startAtTarget);
    smoothTowards(smoothGainR, block.gainTargetR, startAtTarget);
    smoothTowards(smoothDiffusion, fractionOfPercent(params.diffusionPercent), startAtTarget);
    smoothTowards(smoothEarlyLate, fractionOfPercent(params.earlyLatePercent), startAtTarget);
    smoothTowards(smoothMix, fractionOfPercent(params.mixPercent), startAtTarget);
    block.oneMinusEarlyLate = 1.0f - smoothEarlyLate;
}

void ReverbEngine::updateRoom(int32_t room, int32_t spread) {
    const double ratio = sampleRate / kReferenceRate;
    const LineLengths nominal = roomNominalLengths(room);

    // Each pass through a line loses 60 dB times (line time / reverb time).
    const double reverbTime = std::max(params.reverbTimeSeconds, 0.05);
    for (std::size_t k = 0; k < decayGain.size(); ++k) {
        const double gain = std::pow(10.0, (nominal[k] * ratio * -3.0) / (reverbTime * sampleRate));
        decayGain[k] = static_cast<float>(std::min(0.9995, gain));
    }

    // Spread scales the tap pattern about its mean; "Auto" keeps it as is.
    const double scale = spread == 0 ? 1.0 : (spread * 10 + 20) / 105.0;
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

}  // namespace solenne
}  // namespace quorelle
