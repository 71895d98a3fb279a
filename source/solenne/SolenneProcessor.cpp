#include "SolenneProcessor.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>

#include "params/FactoryPresets.h"
#include "params/SolenneParams.h"
#include "solenne/SolenneIds.h"

using namespace Steinberg;

namespace quorelle {
namespace solenne {

SolenneProcessor::SolenneProcessor()
    : QrEngineProcessor<ReverbEngine>(getParamDescriptors(), kNumParams, kNumDesignParams, kControllerUID,
                                      &getPreDelayInUseDescriptor()) {}

SolenneProcessor::~SolenneProcessor() = default;

uint32 PLUGIN_API SolenneProcessor::getTailSamples() {
    // The engine reckons the tail from the values stored here rather than from
    // its own copy, which the audio thread rewrites every block while the
    // processor is active. Before any set-up the rate is the default one.
    ReverbParams values;
    for (int32_t i = 0; i < paramRegistry.size(); ++i) {
        const double plain = paramValues[i].load(std::memory_order_relaxed);
        ReverbEngine::storeParameter(values, paramRegistry.at(i).id, plain);
    }
    // Frozen, the sound is held for as long as the freeze lasts.
    if (values.freeze) return Vst::kInfiniteTail;
    const double tempo = lastHostTempo();
    if (tempo > 0.0 && tempo <= ReverbEngine::kMaxTempoBpm) values.tempoBpm = tempo;
    const int64_t tail = ReverbEngine::tailSamples(values, sampleRate);
    const int64_t limit = std::numeric_limits<uint32>::max() - 1;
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
