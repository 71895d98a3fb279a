#include "ComponentHandler.h"

#include <cstdio>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace vsthost {

std::string describe(const HostCall& call) {
    char text[96];
    switch (call.kind) {
        case HostCall::kBeginEdit:
            std::snprintf(text, sizeof text, "beginEdit(%u)", call.id);
            break;
        case HostCall::kPerformEdit:
            std::snprintf(text, sizeof text, "performEdit(%u, %.17g)", call.id, call.value);
            break;
        case HostCall::kEndEdit:
            std::snprintf(text, sizeof text, "endEdit(%u)", call.id);
            break;
        case HostCall::kRestartComponent:
            std::snprintf(text, sizeof text, "restartComponent(0x%x)", static_cast<unsigned>(call.flags));
            break;
    }
    return text;
}

tresult PLUGIN_API RecordingComponentHandler::beginEdit(ParamID id) {
    calls_.push_back({HostCall::kBeginEdit, id, 0.0, 0});
    return kResultOk;
}

tresult PLUGIN_API RecordingComponentHandler::performEdit(ParamID id, ParamValue valueNormalized) {
    calls_.push_back({HostCall::kPerformEdit, id, valueNormalized, 0});
    return kResultOk;
}

tresult PLUGIN_API RecordingComponentHandler::endEdit(ParamID id) {
    calls_.push_back({HostCall::kEndEdit, id, 0.0, 0});
    return kResultOk;
}

tresult PLUGIN_API RecordingComponentHandler::restartComponent(int32 flags) {
    calls_.push_back({HostCall::kRestartComponent, 0, 0.0, flags});
    return kResultOk;
}

tresult PLUGIN_API RecordingComponentHandler::queryInterface(const TUID iid, void** obj) {
    if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) ||
        FUnknownPrivate::iidEqual(iid, IComponentHandler::iid)) {
        *obj = static_cast<IComponentHandler*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

}  // namespace vsthost
