#pragma once
// Framework edit controller built from a ParamDescriptor table: one 0-to-1
// host parameter per row with display texts and text entry, the factory
// presets as the "Factory" program list, program changes that push a preset's
// values to the host, and the controller state in the processor's layout.

#include <cstdint>
#include <vector>

#include "params/FactoryPreset.h"
#include "params/ParamRegistry.h"
#include "public.sdk/source/vst/vsteditcontroller.h"

namespace quorelle {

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
    Steinberg::tresult PLUGIN_API getParamValueByString(Steinberg::Vst::ParamID id,
                                                        Steinberg::Vst::TChar* string,
                                                        Steinberg::Vst::ParamValue& valueNormalized) override;
    Steinberg::tresult PLUGIN_API setParamNormalized(Steinberg::Vst::ParamID id,
                                                     Steinberg::Vst::ParamValue value) override;
    Steinberg::IPlugView* PLUGIN_API createView(Steinberg::FIDString name) override;

    // Calls a host makes with an index or a buffer: a bad one is refused with
    // kInvalidArgument where the SDK's implementation would throw or crash.
    Steinberg::tresult PLUGIN_API getUnitInfo(Steinberg::int32 unitIndex,
                                              Steinberg::Vst::UnitInfo& info) override;
    Steinberg::tresult PLUGIN_API getProgramName(Steinberg::Vst::ProgramListID listId,
                                                 Steinberg::int32 programIndex,
                                                 Steinberg::Vst::String128 name) override;
    Steinberg::tresult PLUGIN_API getProgramInfo(Steinberg::Vst::ProgramListID listId,
                                                 Steinberg::int32 programIndex,
                                                 Steinberg::Vst::CString attributeId,
                                                 Steinberg::Vst::String128 attributeValue) override;
    Steinberg::tresult PLUGIN_API getProgramPitchName(Steinberg::Vst::ProgramListID listId,
                                                      Steinberg::int32 programIndex,
                                                      Steinberg::int16 midiPitch,
                                                      Steinberg::Vst::String128 name) override;

    /// A new editor view bound to this controller, or nullptr (the base has none).
    virtual Steinberg::IPlugView* createEditor();
    /// The read-only factory presets, or nullptr (the base has none).
    virtual const std::vector<FactoryPreset>* getFactoryPresets();

    /// Sends preset `index`'s values to the parameters and the host as ordinary
    /// edits; the current program stays as it is. Ignores an index out of range.
    /// (A program change from the host sets the values without edits.)
    void applyFactoryPreset(int32_t index);

    const ParamRegistry& getParamRegistry() const { return paramRegistry; }
    int32_t getCurrentProgram() const { return currentProgram; }

protected:
    ParamRegistry paramRegistry;
    bool isLoadingState = false;
    int32_t currentProgram = -1;
    bool hasProgramList = false;

private:
    /// Applies a state stream; `adoptProgram` takes its program index as the current program.
    Steinberg::tresult loadState(Steinberg::IBStream* state, bool adoptProgram);
    /// Sets preset `index`'s values, each as a complete edit to the host when `sendEdits`.
    void setPresetValues(int32_t index, bool sendEdits);
    int32_t presetCount();
};

}  // namespace quorelle
