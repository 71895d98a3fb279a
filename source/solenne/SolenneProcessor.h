#pragma once
// Solenne's audio processor: the engine processor over ReverbEngine, with
// Solenne's parameter table and controller class.

#include "framework/QrEngineProcessor.h"
#include "reverb/ReverbEngine.h"

namespace quorelle {
namespace solenne {

class SolenneProcessor : public QrEngineProcessor<ReverbEngine> {
public:
    SolenneProcessor();
    ~SolenneProcessor() override;

    /// The reverb's tail: pre-delay, the diffuser and the room's longest line,
    /// plus twice the reverb time (the late sound has then fallen about
    /// 120 dB), so hosts neither cut it off on silent input nor end an offline
    /// render too early.
    Steinberg::uint32 PLUGIN_API getTailSamples() override;
    /// The same fourteen presets the controller publishes.
    const std::vector<FactoryPreset>* getFactoryPresets() override;

    /// The factory's creation function: a new processor as IAudioProcessor, or null.
    static Steinberg::FUnknown* createInstance(void* context);
};

}  // namespace solenne
}  // namespace quorelle
