// The LV2 entry point and the C functions of Solenne's descriptor and state
// interface, each a thin forwarder to SolenneLv2. No exception leaves them.

#include <cstring>
#include <new>

#include "SolenneLv2.h"

namespace quorelle {
namespace solenne {
namespace lv2 {
namespace {

SolenneLv2* self(LV2_Handle handle) { return static_cast<SolenneLv2*>(handle); }

LV2_Handle instantiate(const LV2_Descriptor* /*descriptor*/, double sampleRate, const char* /*bundlePath*/,
                       const LV2_Feature* const* features) {
    try {
        return new SolenneLv2(sampleRate, features);
    } catch (...) {
        return nullptr;  // the host reports that the plug-in could not be instantiated
    }
}

void connectPort(LV2_Handle handle, uint32_t port, void* data) {
    if (handle) self(handle)->connectPort(port, data);
}

void activate(LV2_Handle handle) {
    if (handle) self(handle)->activate();
}

void run(LV2_Handle handle, uint32_t numFrames) {
    if (handle) self(handle)->run(numFrames);
}

void deactivate(LV2_Handle /*handle*/) {}

void cleanup(LV2_Handle handle) { delete self(handle); }

LV2_State_Status saveState(LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle state,
                           uint32_t /*flags*/, const LV2_Feature* const* features) {
    return handle ? self(handle)->save(store, state, features) : LV2_STATE_ERR_UNKNOWN;
}

LV2_State_Status restoreState(LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle state,
                              uint32_t /*flags*/, const LV2_Feature* const* features) {
    return handle ? SolenneLv2::restore(retrieve, state, features) : LV2_STATE_ERR_UNKNOWN;
}

const LV2_State_Interface kStateInterface = {saveState, restoreState};

const void* extensionData(const char* uri) {
    return uri && std::strcmp(uri, LV2_STATE__interface) == 0 ? &kStateInterface : nullptr;
}

const LV2_Descriptor kDescriptor = {
    kPluginUri, instantiate, connectPort, activate, run, deactivate, cleanup, extensionData,
};

}  // namespace
}  // namespace lv2
}  // namespace solenne
}  // namespace quorelle

/// The library's one export: Solenne's descriptor at index 0, nothing after it.
LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
    return index == 0 ? &quorelle::solenne::lv2::kDescriptor : nullptr;
}
