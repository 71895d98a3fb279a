#pragma once
// Framework edit controller built from a ParamDescriptor table: one 0-to-1
// host parameter per row with display texts and text entry, the factory
// presets as the "Factory" program list, program changes that push a preset's
// values to the host, and the controller state in the processor's layout.

#include <cstdint>
#include <vector>

#include "framework/ParamRegistry.h"
#include "public.sdk/source/vst/vsteditcontroller.h"
#include "framework/FactoryPreset.h"

namespace quorelle {

/// Id of the factory program list and of its program-change parameter.
constexpr Steinberg::Vst::ParamID kFactoryProgramListId = 0x7fff0000;

class QrEditController : public Steinberg::Vst::EditControllerEx1 {
public:
    QrEditController(const ParamDescriptor* rows, int32_t count);
    ~QrEditController() override;

    Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override;
    /// Answers kInvalidArgument for an index out of range (the SDK's container would throw).
    Steinberg::tresult PLUGIN_API getParameterInfo(Steinberg::int32 paramIndex,
                                                   Steinberg::Vst::ParameterInfo& info) override;
    Steinberg::tresult PLUGIN_API setComponentState(Steinberg::IBStream* state) override;
    Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream* state) override;
    Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream* state) override;
    Steinberg::tresult PLUGIN_API getParamStringByValue(Steinberg::Vst::ParamID id,
                                                        Steinberg::Vst::ParamValue valueNormalized,
                                                        Steinberg::Vst::String128 string) override;
    Steinberg::tresult PLUGIN_API getParamValueByString(Steinberg::Vst::ParamID id, Steinberg::Vst::TChar* string,
                                                        Steinberg::Vst::ParamValue& valueNormalized) override;
    Steinberg::tresult PLUGIN_API setParamNormalized(Steinberg::Vst::ParamID id,
                                                     Steinberg::Vst::ParamValue value) override;
    Steinberg::IPlugView* PLUGIN_API createView(Steinberg::FIDString name) override;

    /// A new editor view bound to this controller, or nullptr (the base has none).
    virtual Steinberg::IPlugView* createEditor();
    /// The read-only factory presets, or nullptr (the base has none).
    virtual const std::vector<FactoryPreset>* getFactoryPresets();

    /// Sends preset `index`'s values to the parameters and the host as ordinary
    /// edits; the current program stays as it is. Ignores an index out of range.
    void applyFactoryPreset(int32_t index);

    const ParamRegistry& getParamRegistry() const { return paramRegistry; }
    int32_t getCurrentProgram() const { return currentProgram; }

protected:
    ParamRegistry paramRegistry;
    bool isLoadingState = false;
    int32_t currentProgram = -1;
    bool hasProgramList = false;

private:
    Steinberg::tresult loadState(Steinberg::IBStream* state);
    int32_t presetCount();
};

}  // namespace quorelle
