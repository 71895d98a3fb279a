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

// Round half away from zero; -1 unless the result is a valid index below `count`.
int32_t programIndexFor(double value, int32_t count) {
    if (count <= 0) return -1;
    if (count == 1) return 0;
    const double k = std::round((count - 1) * value);
    return k >= 0.0 && k < count ? static_cast<int32_t>(k) : -1;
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
    const std::string text = paramRegistry.formatValue(id, valueNormalized);
    if (text.empty()) return EditControllerEx1::getParamStringByValue(id, valueNormalized, string);
    UString(string, 128).fromAscii(text.c_str());
    return kResultOk;
}

tresult PLUGIN_API QrEditController::getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) {
    const ParamDescriptor* row = paramRegistry.find(id);
    if (!row) return EditControllerEx1::getParamValueByString(id, string, valueNormalized);
    char text[128] = {};
    if (string) UString(string, 128).toAscii(text, sizeof text);
    text[127] = '\0';
    // The leading number is the plain value; units or other text after it are ignored.
    const double plain = std::strtod(text, nullptr);
    valueNormalized = toNormalized(*row, plain);
    return kResultOk;
}

tresult PLUGIN_API QrEditController::setParamNormalized(ParamID id, ParamValue value) {
    const tresult result = EditControllerEx1::setParamNormalized(id, value);
    if (!hasProgramList || id != kFactoryProgramListId || isLoadingState) return result;
    const int32_t k = programIndexFor(value, presetCount());
    if (k == currentProgram) return result;
    if (k >= 0) applyFactoryPreset(k);
    currentProgram = k;
    return result;
}

void QrEditController::applyFactoryPreset(int32_t index) {
    const std::vector<FactoryPreset>* presets = getFactoryPresets();
    if (!presets || index < 0 || index >= static_cast<int32_t>(presets->size())) return;
    IEditController* self = this;
    for (const auto& [id, plain] : (*presets)[static_cast<size_t>(index)].settings) {
        const ParamDescriptor* row = paramRegistry.find(static_cast<uint32_t>(id));
        if (!row) continue;
        const double normalized = toNormalized(*row, plain);
        if (componentHandler) componentHandler->beginEdit(row->id);
        self->setParamNormalized(row->id, normalized);
        if (componentHandler) {
            componentHandler->performEdit(row->id, normalized);
            componentHandler->endEdit(row->id);
        }
    }
}

tresult PLUGIN_API QrEditController::getState(IBStream* state) try {
    std::vector<double> values;
    values.reserve(static_cast<size_t>(paramRegistry.size()));
    for (const ParamDescriptor& row : paramRegistry.rows()) values.push_back(toPlain(row, getParamNormalized(row.id)));
    writeState(state, values.data(), static_cast<int32_t>(values.size()), currentProgram);
    return kResultOk;
} catch (const std::bad_alloc&) {
    return kOutOfMemory;
}

tresult PLUGIN_API QrEditController::setComponentState(IBStream* state) { return loadState(state); }

tresult PLUGIN_API QrEditController::setState(IBStream* state) { return loadState(state); }

// Reads the processor's state or the controller's own: the same layout.
tresult QrEditController::loadState(IBStream* state) {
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
    if (contents.hasProgramIndex) {
        int32_t p = contents.programIndex;
        currentProgram = p;
        const int32_t n = presetCount();
        if (hasProgramList && n > 0) {
            double x = 0.0;
            if (p < 0 || p >= n)
                p = -1;
            else if (n >= 2)
                x = static_cast<double>(p) / (n - 1);
            EditControllerEx1::setParamNormalized(kFactoryProgramListId, x);
        }
        currentProgram = p;
    }
    isLoadingState = false;
    return kResultOk;
}

}  // namespace quorelle
