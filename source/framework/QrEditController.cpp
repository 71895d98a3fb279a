#include "QrEditController.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "framework/StateStream.h"
#include "pluginterfaces/base/ustring.h"
#include "pluginterfaces/vst/ivstunits.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace quorelle {
namespace {

// A normalized value a host may pass unchecked, as the SDK's list parameters
// can index with it: not a number counts as 0, the rest is clamped to 0..1.
double clampedNormalized(double value) {
    if (!(value >= 0.0)) return 0.0;
    return value > 1.0 ? 1.0 : value;
}

}  // namespace

QrEditController::QrEditController(const ParamDescriptor* rows, int32_t count) : paramRegistry(rows, count) {}

QrEditController::~QrEditController() = default;

tresult PLUGIN_API QrEditController::initialize(FUnknown* context) try {
    const tresult result = EditControllerEx1::initialize(context);
    if (result != kResultOk) return result;

    for (const ParamDescriptor& row : paramRegistry.rows()) {
        const int32 steps = row.kind == kStepped ? static_cast<int32>(row.maxValue - row.minValue) : 0;
        const int32 flags = row.flags != 0 ? row.flags : static_cast<int32>(ParameterInfo::kCanAutomate);
        const double defaultNormalized = toNormalized(row, row.defaultValue);
        auto* parameter = new RangeParameter(UString128(row.name), row.id, UString128(row.units), 0.0, 1.0,
                                             defaultNormalized, steps, flags, kRootUnitId);
        // A stepped range parameter reads its default as a step index; the host
        // must see the row's normalized default itself.
        parameter->getInfo().defaultNormalizedValue = defaultNormalized;
        parameter->setNormalized(defaultNormalized);
        parameters.addParameter(parameter);
    }

    const std::vector<FactoryPreset>* presets = getFactoryPresets();
    if (presets && !presets->empty()) {
        auto* list = new ProgramList(UString128("Factory"), kFactoryProgramListId, kRootUnitId);
        for (const FactoryPreset& preset : *presets) list->addProgram(UString128(preset.name.c_str()));
        addProgramList(list);
        addUnit(new Unit(UString128("Root"), kRootUnitId, kNoParentUnitId, kFactoryProgramListId));
        parameters.addParameter(list->getParameter());
        hasProgramList = true;
    }
    isLoadingState = false;
    currentProgram = -1;
    return kResultOk;
} catch (const std::bad_alloc&) {
    return kOutOfMemory;
}

tresult PLUGIN_API QrEditController::getParameterInfo(int32 paramIndex, ParameterInfo& info) {
    if (paramIndex < 0 || paramIndex >= getParameterCount()) return kInvalidArgument;
    return EditControllerEx1::getParameterInfo(paramIndex, info);
}

tresult PLUGIN_API QrEditController::getUnitInfo(int32 unitIndex, UnitInfo& info) {
    if (unitIndex < 0 || unitIndex >= getUnitCount()) return kInvalidArgument;
    return EditControllerEx1::getUnitInfo(unitIndex, info);
}

tresult PLUGIN_API QrEditController::getProgramName(ProgramListID listId, int32 programIndex,
                                                    String128 name) {
    if (!name) return kInvalidArgument;
    return EditControllerEx1::getProgramName(listId, programIndex, name);
}

tresult PLUGIN_API QrEditController::getProgramInfo(ProgramListID listId, int32 programIndex,
                                                    Steinberg::Vst::CString attributeId,
                                                    String128 attributeValue) {
    if (!attributeId || !attributeValue) return kInvalidArgument;
    return EditControllerEx1::getProgramInfo(listId, programIndex, attributeId, attributeValue);
}

tresult PLUGIN_API QrEditController::getProgramPitchName(ProgramListID listId, int32 programIndex,
                                                         int16 midiPitch, String128 name) {
    if (!name) return kInvalidArgument;
    return EditControllerEx1::getProgramPitchName(listId, programIndex, midiPitch, name);
}

IPlugView* PLUGIN_API QrEditController::createView(FIDString name) {
    if (name && std::strcmp(name, ViewType::kEditor) == 0) return createEditor();
    return nullptr;
}

IPlugView* QrEditController::createEditor() { return nullptr; }

const std::vector<FactoryPreset>* QrEditController::getFactoryPresets() { return nullptr; }

int32_t QrEditController::presetCount() {
    const std::vector<FactoryPreset>* presets = getFactoryPresets();
    return presets ? static_cast<int32_t>(presets->size()) : 0;
}

tresult PLUGIN_API QrEditController::getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                                           String128 string) {
    if (!string) return kInvalidArgument;
    valueNormalized = clampedNormalized(valueNormalized);
    const std::string text = paramRegistry.formatValue(id, valueNormalized);
    if (text.empty()) return EditControllerEx1::getParamStringByValue(id, valueNormalized, string);
    UString(string, 128).fromAscii(text.c_str());
    return kResultOk;
}

tresult PLUGIN_API QrEditController::getParamValueByString(ParamID id, TChar* string,
                                                           ParamValue& valueNormalized) {
    if (!string) return kInvalidArgument;
    const ParamDescriptor* row = paramRegistry.find(id);
    if (!row) return EditControllerEx1::getParamValueByString(id, string, valueNormalized);
    char text[128] = {};
    UString(string, 128).toAscii(text, sizeof text);
    text[127] = '\0';
    // A list entry by its name selects that entry.
    const int32_t entry = listEntryIndex(*row, text);
    if (entry >= 0) {
        valueNormalized = toNormalized(*row, row->minValue + entry);
        return kResultOk;
    }
    // The leading number is the plain value (for a list, the entry's index);
    // units or other text after it are ignored. "nan", "inf" and numbers too
    // large for a double are no values.
    const double plain = std::strtod(text, nullptr);
    if (!std::isfinite(plain)) return kResultFalse;
    valueNormalized = toNormalized(*row, plain);
    return kResultOk;
}

tresult PLUGIN_API QrEditController::setParamNormalized(ParamID id, ParamValue value) {
    const tresult result = EditControllerEx1::setParamNormalized(id, value);
    if (!hasProgramList || id != kFactoryProgramListId || isLoadingState) return result;
    const int32_t k = programIndexFor(value, presetCount());
    if (k == currentProgram) return result;
    currentProgram = k;
    if (k >= 0) {
        // The change came from the host: the preset's values are set here
        // without telling the host edit by edit (the processor applies the
        // same preset when the program change reaches it); the host re-reads
        // them all on the restart.
        setPresetValues(k, false);
        if (componentHandler) componentHandler->restartComponent(kParamValuesChanged);
    }
    return result;
}

void QrEditController::applyFactoryPreset(int32_t index) { setPresetValues(index, true); }

void QrEditController::setPresetValues(int32_t index, bool sendEdits) {
    const std::vector<FactoryPreset>* presets = getFactoryPresets();
    if (!presets || index < 0 || index >= static_cast<int32_t>(presets->size())) return;
    IEditController* self = this;
    for (const auto& [id, plain] : (*presets)[static_cast<size_t>(index)].settings) {
        const ParamDescriptor* row = paramRegistry.find(static_cast<uint32_t>(id));
        if (!row) continue;
        const double normalized = toNormalized(*row, plain);
        const bool tellHost = sendEdits && componentHandler;
        if (tellHost) componentHandler->beginEdit(row->id);
        self->setParamNormalized(row->id, normalized);
        if (tellHost) {
            componentHandler->performEdit(row->id, normalized);
            componentHandler->endEdit(row->id);
        }
    }
}

tresult PLUGIN_API QrEditController::getState(IBStream* state) try {
    if (!state) return kInvalidArgument;
    std::vector<double> values;
    values.reserve(static_cast<size_t>(paramRegistry.size()));
    for (const ParamDescriptor& row : paramRegistry.rows())
        values.push_back(toPlain(row, getParamNormalized(row.id)));
    writeState(state, values.data(), static_cast<int32_t>(values.size()), currentProgram);
    return kResultOk;
} catch (const std::bad_alloc&) {
    return kOutOfMemory;
}

// The processor's state carries a program index too, but the processor always
// writes 0 there: it is no choice of the user's and is not adopted.
tresult PLUGIN_API QrEditController::setComponentState(IBStream* state) { return loadState(state, false); }

tresult PLUGIN_API QrEditController::setState(IBStream* state) { return loadState(state, true); }

// Reads the processor's state or the controller's own: the same layout.
tresult QrEditController::loadState(IBStream* state, bool adoptProgram) {
    if (!state) return kInvalidArgument;
    isLoadingState = true;
    StateContents contents;
    try {
        contents = readState(state, paramRegistry.size());
    } catch (const std::bad_alloc&) {
        isLoadingState = false;
        return kOutOfMemory;
    }
    IEditController* self = this;
    for (size_t i = 0; i < contents.values.size(); ++i) {
        const double stored = contents.values[i];
        if (std::isnan(stored)) continue;  // not a number: keep the current value, as the processor does
        const ParamDescriptor& row = paramRegistry.at(static_cast<int32_t>(i));
        self->setParamNormalized(row.id, toNormalized(row, stored));
    }
    if (!contents.headerRead || !contents.valuesComplete) {
        isLoadingState = false;
        return kResultFalse;
    }
    if (adoptProgram && contents.hasProgramIndex) {
        int32_t p = contents.programIndex;
        currentProgram = p;
        const int32_t n = presetCount();
        if (hasProgramList && n > 0) {
            double x = 0.0;
            if (p < 0 || p >= n) {
                p = -1;
            } else if (n >= 2) {
                x = static_cast<double>(p) / (n - 1);
            }
            EditControllerEx1::setParamNormalized(kFactoryProgramListId, x);
        }
        currentProgram = p;
    }
    isLoadingState = false;
    return kResultOk;
}

}  // namespace quorelle
