#pragma once
// The component handler a DAW gives a controller, doing what a DAW does with
// the controller's calls besides recording them: an edit's value is taken in
// at the host's next idle on its UI thread (DAWs queue what a plug-in sends
// them and handle it there) and then goes to the processor with the next
// block; restartComponent(kParamValuesChanged) makes the host re-read every
// value at once and pass the ones that changed on.
//
// The host keeps the last value it knows of every parameter, as DAWs do for
// their automation lanes and generic editors.
//
// What the processor reports in its output changes (a program's values, a
// read-only value it measures) comes back the other way: the audio thread
// leaves it in a fixed ring, and the next idle sets it on the controller, on
// the UI thread, never from inside the processor's call. A value the host
// itself set since (one still owed to the processor) is newer and wins.

#include <atomic>
#include <cstddef>
#include <map>
#include <utility>
#include <vector>

#include "host/ComponentHandler.h"
#include "host/ParameterChanges.h"

namespace vsthost {

class ParameterRouter : public RecordingComponentHandler, public ProcessorOutputListener {
public:
    ParameterRouter();

    /// Starts following `controller` (its values now are what the host knows);
    /// null stops. The controller must outlive the router's use of it.
    void follow(Steinberg::Vst::IEditController* controller);

    /// The host changes a parameter itself (its own preset menu, automation, a
    /// project it restores): on the controller, and for the processor.
    void hostSets(Steinberg::Vst::ParamID id, double normalized);

    /// The host's idle: its UI loop runs (pump()), then the edits received
    /// since the last idle become the values the host knows and are passed on
    /// to the processor, and what the processor reported goes to the
    /// controller.
    void idle();

    /// From the audio thread (ProcessorInstance::setOutputListener): keeps
    /// the value for the next idle. Never allocates or locks; when the ring
    /// is full the value is dropped and counted.
    void processorReported(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override;
    /// Reported values that found the ring full.
    size_t droppedReports() const { return dropped_.load(std::memory_order_relaxed); }
    static constexpr size_t kReportCapacity = 4096;

    /// The changes owed to the processor since the last take, for the next block.
    ParameterChanges& pending() { return pending_; }
    /// Empties the pending changes once a block has carried them.
    void clearPending() { pending_.clear(); }
    /// The value the host knows of a parameter (0 for one it never saw).
    double known(Steinberg::Vst::ParamID id) const;

    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id,
                                              Steinberg::Vst::ParamValue valueNormalized) override;
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override;

private:
    /// Reads every parameter of the controller; `queueChanges` passes the
    /// ones that differ from what the host knew on to the processor.
    void readAll(bool queueChanges);

    Steinberg::Vst::IEditController* controller_ = nullptr;
    std::map<Steinberg::Vst::ParamID, double> known_;
    std::vector<std::pair<Steinberg::Vst::ParamID, double>> received_;  ///< edits until the next idle
    ParameterChanges pending_;

    struct Report {
        Steinberg::Vst::ParamID id;
        double value;
    };
    std::vector<Report> reports_;     ///< the ring, kReportCapacity long
    std::atomic<size_t> written_{0};  ///< reports the audio thread wrote (its counter)
    std::atomic<size_t> read_{0};     ///< reports the UI thread took (its counter)
    std::atomic<size_t> dropped_{0};
};

}  // namespace vsthost
