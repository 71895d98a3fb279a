#include "QrEditController.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "framework/StateStream.h"
#include "params/ValueText.h"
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

QrEditController::QrEditController(const ParamDescriptor* rows, int32_t count, int32_t firstAddedRow_,
                                   const ParamDescriptor* reported, int32_t reportedCount)
    : paramRegistry(rows, count),
      reportedRegistry(reported, reported ? reportedCount : 0),
      firstAddedRow(firstAddedRow_) {}

static_assert(kReportedValueFlags == Steinberg::Vst::ParameterInfo::kIsReadOnly,
              "a reported value is read-only to hosts");

QrEditController::~QrEditController() = default;

tresult PLUGIN_API QrEditController::initialize(FUnknown* context) try {
    // The host sets its controllers up on its UI thread: deferred calls go out there.
    uiThread = std::this_thread::get_id();
    HostCall call(this);
    const tresult result = EditControllerEx1::initialize(context);
    if (result != kResultOk) return result;
    uiTurn.open();
#ifndef _WIN32
    uiTurn.setLoop(QrUiTurn::kContextLoop, context);
#endif

    for (const ParamRegistry* registry : {&paramRegistry, &reportedRegistry})
        for (const ParamDescriptor& row : registry->rows()) {
            // A switch is a parameter of one step to hosts, so that their generic
            // controls show it as one.
            const int32 steps = row.kind == kStepped  ? static_cast<int32>(row.maxValue - row.minValue)
                                : row.kind == kToggle ? 1
                                                      : 0;
            const int32 flags = row.flags != 0 ? row.flags : static_cast<int32>(ParameterInfo::kCanAutomate);
            const double defaultNormalized = toNormalized(row, row.defaultValue);
            auto* parameter = new RangeParameter(UString128(row.name), row.id, UString128(row.units), 0.0,
                                                 1.0, defaultNormalized, steps, flags, kRootUnitId);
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

tresult PLUGIN_API QrEditController::terminate() {
    HostCall call(this);
    dropDeferred();
    uiTurn.close();
    return EditControllerEx1::terminate();
}

tresult PLUGIN_API QrEditController::setComponentHandler(IComponentHandler* handler) {
    HostCall call(this);
    // What waits was meant for the handler it was made under.
    if (handler != componentHandler) dropDeferred();
    const tresult result = EditControllerEx1::setComponentHandler(handler);
#ifndef _WIN32
    uiTurn.setLoop(QrUiTurn::kHandlerLoop, componentHandler);
#endif
    return result;
}

// ---- calls back into the host ----

QrEditController::HostCall::HostCall(QrEditController* c) : controller(c && c->onUiThread() ? c : nullptr) {
    if (controller) ++controller->hostCallDepth;
}

QrEditController::HostCall::~HostCall() {
    if (controller && --controller->hostCallDepth == 0) controller->requestTurn();
}

bool QrEditController::hasDeferred() const {
    return !pendingEdits.empty() || pendingRestart.load(std::memory_order_relaxed) != 0;
}

void QrEditController::requestTurn() {
    if (!hasDeferred() || uiTurn.request()) return;
    // No loop and no window: the host gives no later turn. A restart is not
    // sent at all (the processor reports a preset's values to such a host);
    // queued edits wait for an open editor's timer.
    pendingRestart.store(0, std::memory_order_relaxed);
}

void QrEditController::dropDeferred() {
    if (onUiThread()) pendingEdits.clear();
    pendingRestart.store(0, std::memory_order_relaxed);
    uiTurn.cancel();
}

void QrEditController::setEditorFrame(FUnknown* frame) {
#ifndef _WIN32
    uiTurn.setLoop(QrUiTurn::kFrameLoop, frame);
#else
    (void)frame;
#endif
}

void QrEditController::sendDeferred() {
    if (!onUiThread() || hostCallDepth > 0) return;
    uiTurn.cancel();
    if (!componentHandler) {
        dropDeferred();
        return;
    }
    // The handler may call back into the controller; what it makes then is
    // sent on the next turn.
    std::vector<PendingEdit> edits;
    edits.swap(pendingEdits);
    for (const PendingEdit& e : edits) sendEdit(e);
    const int32 flags = pendingRestart.exchange(0, std::memory_order_relaxed);
    if (flags != 0 && componentHandler) componentHandler->restartComponent(flags);
}

void QrEditController::deferRestart(int32 flags) {
    pendingRestart.fetch_or(flags, std::memory_order_relaxed);
    // On the UI thread the outermost HostCall asks for the turn; a call from
    // another thread (a program change from the audio thread) only leaves the
    // mark for the UI thread's next opportunity.
}

void QrEditController::sendEdit(const PendingEdit& e) {
    if (!componentHandler) return;
    switch (e.kind) {
        case PendingEdit::kBegin:
            componentHandler->beginEdit(e.id);
            break;
        case PendingEdit::kPerform:
            componentHandler->performEdit(e.id, e.value);
            break;
        case PendingEdit::kEnd:
            componentHandler->endEdit(e.id);
            break;
    }
}

tresult QrEditController::edit(const PendingEdit& e) {
    if (!componentHandler) return kResultFalse;
    // Edits belong to the UI thread; one made elsewhere is refused rather
    // than raced into the queue or sent from the wrong thread.
    if (!onUiThread()) return kResultFalse;
    if (hostCallDepth > 0) {
        pendingEdits.push_back(e);
        return kResultOk;
    }
    // In the order they were made: what a host call left waiting goes first.
    if (hasDeferred()) sendDeferred();
    sendEdit(e);
    return kResultOk;
}

tresult QrEditController::beginEdit(ParamID id) { return edit({PendingEdit::kBegin, id, 0.0}); }

tresult QrEditController::performEdit(ParamID id, ParamValue valueNormalized) {
    return edit({PendingEdit::kPerform, id, valueNormalized});
}

tresult QrEditController::endEdit(ParamID id) { return edit({PendingEdit::kEnd, id, 0.0}); }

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
    HostCall call(this);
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
    const std::string text = paramRegistry.find(id) ? paramRegistry.formatValue(id, valueNormalized)
                                                    : reportedRegistry.formatValue(id, valueNormalized);
    if (text.empty()) return EditControllerEx1::getParamStringByValue(id, valueNormalized, string);
    UString(string, 128).fromAscii(text.c_str());
    return kResultOk;
}

tresult PLUGIN_API QrEditController::getParamValueByString(ParamID id, TChar* string,
                                                           ParamValue& valueNormalized) {
    if (!string) return kInvalidArgument;
    const ParamDescriptor* row = paramRegistry.find(id);
    if (!row) row = reportedRegistry.find(id);
    if (!row) return EditControllerEx1::getParamValueByString(id, string, valueNormalized);
    char text[128] = {};
    UString(string, 128).toAscii(text, sizeof text);
    text[127] = '\0';
    // A number with an optional unit of the parameter's quantity, or a list
    // entry by name or number; anything else is refused rather than read as 0.
    const ValueReading reading = readValue(*row, text);
    if (!reading.ok) return kResultFalse;
    valueNormalized = toNormalized(*row, reading.plain);
    return kResultOk;
}

tresult PLUGIN_API QrEditController::setParamNormalized(ParamID id, ParamValue value) {
    HostCall call(this);
    const tresult result = EditControllerEx1::setParamNormalized(id, value);
    if (!hasProgramList || id != kFactoryProgramListId || isLoadingState) return result;
    const int32_t k = programIndexFor(value, presetCount());
    if (k == currentProgram) return result;
    currentProgram = k;
    if (k >= 0) {
        // The change came from the host: the preset's values are set here
        // without telling the host edit by edit (the processor applies the
        // same preset when the program change reaches it, and reports its
        // values). The host re-reads them all on a restart sent on the UI
        // thread's next turn, never from inside this call.
        setPresetValues(k, false);
        if (componentHandler) deferRestart(kParamValuesChanged);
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
        if (sendEdits) beginEdit(row->id);
        self->setParamNormalized(row->id, normalized);
        if (sendEdits) {
            performEdit(row->id, normalized);
            endEdit(row->id);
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
// The host knows the values it last set, not what a load makes of them (the
// program index above all, which only the controller's own state carries):
// when any value differs at the end, the host is asked to re-read them on the
// UI thread's next turn, never from inside its call, and not at all when
// nothing changed.
tresult QrEditController::loadState(IBStream* state, bool adoptProgram) {
    if (!state) return kInvalidArgument;
    HostCall call(this);
    try {
        const std::vector<double> before = normalizedValues();
        isLoadingState = true;
        const tresult result = applyState(state, adoptProgram);
        isLoadingState = false;
        if (componentHandler && normalizedValues() != before) deferRestart(kParamValuesChanged);
        return result;
    } catch (const std::bad_alloc&) {
        isLoadingState = false;
        return kOutOfMemory;
    }
}

std::vector<double> QrEditController::normalizedValues() {
    std::vector<double> values;
    const int32 count = getParameterCount();
    values.reserve(static_cast<size_t>(count));
    for (int32 i = 0; i < count; ++i) {
        const Parameter* parameter = parameters.getParameterByIndex(i);
        values.push_back(parameter ? parameter->getNormalized() : 0.0);
    }
    return values;
}

tresult QrEditController::applyState(IBStream* state, bool adoptProgram) {
    const StateContents contents = readState(state, paramRegistry.size());
    IEditController* self = this;
    for (size_t i = 0; i < contents.values.size(); ++i) {
        const double stored = contents.values[i];
        if (std::isnan(stored)) continue;  // not a number: keep the current value, as the processor does
        const ParamDescriptor& row = paramRegistry.at(static_cast<int32_t>(i));
        self->setParamNormalized(row.id, toNormalized(row, stored));
    }
    // Rows the state was written without, as the processor sets them.
    for (int32_t i = firstRowToDefault(contents, paramRegistry.size(), firstAddedRow);
         i < paramRegistry.size(); ++i) {
        const ParamDescriptor& row = paramRegistry.at(i);
        self->setParamNormalized(row.id, toNormalized(row, row.defaultValue));
    }
    if (!contents.headerRead || !contents.valuesComplete) return kResultFalse;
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
    return kResultOk;
}

}  // namespace quorelle
