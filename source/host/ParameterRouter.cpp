/*
 * Keeps the host's picture of parameter values in known_ and gathers changes in pending_. They
 * come from the host's own settings, from the plug-in's edits, which wait in received_ until
 * idle(), and from reading the controller again after a restart.
 */
#include "host/ParameterRouter.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace vsthost {

void ParameterRouter::follow(IEditController* controller) {
    controller_ = controller;
    known_.clear();
    received_.clear();
    // Fills known_ as a baseline without queueing, so later reads have something to compare with.
    if (controller_) readAll(false);
}

void ParameterRouter::hostSets(ParamID id, double normalized) {
    if (controller_) controller_->setParamNormalized(id, normalized);
    known_[id] = normalized;
    pending_.add(id, 0, normalized);
}

double ParameterRouter::known(ParamID id) const {
    const auto it = known_.find(id);
    return it == known_.end() ? 0.0 : it->second;
}

tresult PLUGIN_API ParameterRouter::performEdit(ParamID id, ParamValue valueNormalized) {
    RecordingComponentHandler::performEdit(id, valueNormalized);
    received_.emplace_back(id, valueNormalized);
    return kResultOk;
}

void ParameterRouter::idle() {
    // The UI loop first: a restart the controller deferred arrives here.
    pump();
    // Runs after pump(), so edits that arrive during it are included. They are taken in order of
    // arrival: after two edits of one parameter, known_ holds the later value.
    for (const auto& [id, value] : received_) {
        known_[id] = value;
        pending_.add(id, 0, value);
    }
    received_.clear();
}

tresult PLUGIN_API ParameterRouter::restartComponent(int32 flags) {
    RecordingComponentHandler::restartComponent(flags);
    if (flags & kParamValuesChanged) readAll(true);
    return kResultOk;
}

void ParameterRouter::readAll(bool queueChanges) {
    if (!controller_) return;
    const int32 count = controller_->getParameterCount();
    for (int32 i = 0; i < count; ++i) {
        ParameterInfo info{};
        if (controller_->getParameterInfo(i, info) != kResultOk) continue;
        const double value = controller_->getParamNormalized(info.id);
        const auto it = known_.find(info.id);
        // A parameter not met before counts as changed; otherwise the comparison is exact, with no
        // tolerance.
        const bool changed = it == known_.end() || it->second != value;
        known_[info.id] = value;
        if (queueChanges && changed) pending_.add(info.id, 0, value);
    }
}

}  // namespace vsthost
