/*
 * Moves parameter values between the controller, the host's known_ map and the processor. Edits
 * wait in received_ until idle() puts them into known_ and pending_; the processor's reports come
 * back through a ring that idle() empties. idle() must take the edits before the reports, because
 * a report is skipped when its parameter has a change pending.
 */
#include "host/ParameterRouter.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace vsthost {

// The ring gets its full size here, so the audio thread only assigns into existing slots.
ParameterRouter::ParameterRouter() : reports_(kReportCapacity) {}

void ParameterRouter::processorReported(ParamID id, ParamValue value) {
    const size_t w = written_.load(std::memory_order_relaxed);
    // The counters only grow, and their difference is the number of reports waiting: written 4100
    // and read 10 give 4090, so there is room, and the next report goes to slot 4.
    if (w - read_.load(std::memory_order_acquire) >= kReportCapacity) {
        dropped_.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    reports_[w % kReportCapacity] = Report{id, value};
    // Released after the slot is filled, so the UI thread that sees the new count also sees the
    // report.
    written_.store(w + 1, std::memory_order_release);
}

void ParameterRouter::follow(IEditController* controller) {
    controller_ = controller;
    known_.clear();
    received_.clear();
    // The first reading only fills known_; the processor is sent nothing.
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
    for (const auto& [id, value] : received_) {
        known_[id] = value;
        // Each edit goes in at offset 0, so of several edits to one parameter the last value
        // replaces the others.
        pending_.add(id, 0, value);
    }
    received_.clear();
    // Then what the processor reported, in order, on this (the UI) thread.
    const size_t end = written_.load(std::memory_order_acquire);
    for (size_t r = read_.load(std::memory_order_relaxed); r != end; ++r) {
        const Report report = reports_[r % kReportCapacity];
        if (pending_.has(report.id)) continue;  // the host's own value is newer
        if (controller_) controller_->setParamNormalized(report.id, report.value);
        known_[report.id] = report.value;
    }
    // Published only after the loop, so the audio thread cannot overwrite a slot still to be read.
    read_.store(end, std::memory_order_release);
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
        // A parameter not seen before counts as changed; otherwise the comparison is exact.
        const bool changed = it == known_.end() || it->second != value;
        known_[info.id] = value;
        // A read-only value is the processor's own: nothing to send it.
        const bool readOnly = (info.flags & ParameterInfo::kIsReadOnly) != 0;
        if (queueChanges && changed && !readOnly) pending_.add(info.id, 0, value);
    }
}

}  // namespace vsthost
