#include "SolenneProcessor.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <new>

#include "params/FactoryPresets.h"
#include "solenne/SolenneIds.h"
#include "params/SolenneParams.h"

using namespace Steinberg;

namespace quorelle {
namespace solenne {

SolenneProcessor::SolenneProcessor()
    : QrEngineProcessor<ReverbEngine>(getParamDescriptors(), kNumParams, kControllerUID) {}

SolenneProcessor::~SolenneProcessor() = default;

uint32 PLUGIN_API SolenneProcessor::getTailSamples() {
    // The engine's clamps: pre-delay 0..1000 ms, reverb time at least 0.05 s.
    const double preDelayMs = std::min(std::max(getPlainValue(kPreDelay), 0.0), 1000.0);
    const double reverbTime = std::max(getPlainValue(kReverbTime), 0.05);
    // Before the late sound decays it passes the diffuser and the room's
    // longest line: with short reverb times that path dominates the tail.
    const double roomValue = getPlainValue(kRoomSize) + 0.5;
    const auto room = static_cast<int32_t>(std::min(std::max(roomValue, 0.0), 9.0));
    const LineLengths lengths = roomNominalLengths(room);
    const double path = std::accumulate(kDiffuserLengths.begin(), kDiffuserLengths.end(), 0.0) +
                        *std::max_element(lengths.begin(), lengths.end());
    const double tail = std::ceil(sampleRate * (preDelayMs * 0.001 + 2.0 * reverbTime)) +
                        std::ceil(path * sampleRate / 44100.0);
    if (!(tail >= 0.0)) return 0;
    const double limit = static_cast<double>(std::numeric_limits<uint32>::max() - 1);
    return static_cast<uint32>(std::min(tail, limit));
}

const std::vector<FactoryPreset>* SolenneProcessor::getFactoryPresets() { return &getFactoryPresetList(); }

FUnknown* SolenneProcessor::createInstance(void* /*context*/) {
    try {
        return static_cast<Vst::IAudioProcessor*>(new SolenneProcessor());
    } catch (const std::bad_alloc&) {
        return nullptr;  // the factory reports the failure to the host
    }
}

}  // namespace solenne
}  // namespace quorelle
