#pragma once
// A processor instance as a host holds it: created from a module's factory,
// initialized with the host context, set up, activated, processed, saved and
// restored through the VST3 interfaces only.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/GuardedController.h"
#include "host/HostContext.h"
#include "host/Module.h"
#include "host/ParameterChanges.h"
#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"
#include "pluginterfaces/vst/ivstunits.h"

namespace vsthost {

/// A byte buffer seen as an IBStream (the SDK's memory stream).
std::unique_ptr<Steinberg::IBStream, void (*)(Steinberg::IBStream*)> makeStream(
    const std::vector<uint8_t>& bytes = {});
/// Everything written to a stream made by makeStream.
std::vector<uint8_t> streamBytes(Steinberg::IBStream* stream);

/// Each process call carries what real hosts give with every block: a
/// ProcessContext (the rate, the transport's sample position counted from the
/// activation, the session's tempo when it has one) and an object for the
/// processor's output parameter changes, reserved at set-up. What the
/// processor writes there goes, once its call has returned, to the output
/// listener (a host's router, which passes it to the controller on the UI
/// thread). A caller that puts its own context or output object into the
/// ProcessData keeps it, and then gets neither filled in nor forwarded.
class ProcessorInstance {
public:
    /// Creates the processor class `cid` of `module` and initializes it.
    static std::unique_ptr<ProcessorInstance> create(const Module& module, const Steinberg::TUID cid,
                                                     std::string& error);
    /// Creates the module's first "Audio Module Class".
    static std::unique_ptr<ProcessorInstance> create(const Module& module, std::string& error);
    /// Takes a processor the caller made (the processor class of a plug-in
    /// built into the calling program) and initializes it.
    static std::unique_ptr<ProcessorInstance> adopt(Steinberg::IPtr<Steinberg::Vst::IComponent> component,
                                                    std::string& error);
    /// Deactivates and terminates the processor.
    ~ProcessorInstance();

    ProcessorInstance(const ProcessorInstance&) = delete;
    ProcessorInstance& operator=(const ProcessorInstance&) = delete;

    Steinberg::Vst::IComponent* component() const { return component_.get(); }
    Steinberg::Vst::IAudioProcessor* processor() const { return processor_.get(); }

    /// One bus in and one out, with 1 (mono) or 2 (stereo) channels each.
    Steinberg::tresult setChannels(int channels);
    Steinberg::tresult setup(double sampleRate, int32_t maxBlock,
                             Steinberg::Vst::SymbolicSampleSizes sampleSize = Steinberg::Vst::kSample32,
                             Steinberg::Vst::ProcessModes mode = Steinberg::Vst::kRealtime);
    Steinberg::tresult setActive(bool active);
    Steinberg::tresult process(Steinberg::Vst::ProcessData& data);

    /// The session's tempo in beats per minute from the next block on; 0 (the
    /// start) for a session without one, whose blocks carry no kTempoValid.
    /// Any thread.
    void setTempo(double bpm) { tempo_.store(bpm > 0.0 ? bpm : 0.0, std::memory_order_relaxed); }
    double tempo() const { return tempo_.load(std::memory_order_relaxed); }
    /// Receives the processor's output changes after each block; null for
    /// none. Set it while no block is being processed.
    void setOutputListener(ProcessorOutputListener* listener) { listener_ = listener; }
    /// The context the last block carried (the audio thread's; read it
    /// between blocks).
    const Steinberg::Vst::ProcessContext& lastContext() const { return context_; }
    /// What the processor wrote into the last block's output changes.
    ParameterChanges& outputChanges() { return output_; }

    /// Room for the processor's output changes, reserved by setup(): queues
    /// and points per queue.
    static constexpr int32_t kOutputQueues = 256;
    static constexpr int32_t kOutputPoints = 16;

    std::vector<uint8_t> saveState() const;
    Steinberg::tresult loadState(const std::vector<uint8_t>& bytes);

private:
    ProcessorInstance() = default;
    /// Hands the listener what the processor reported, leaving out values the
    /// same block's input set at the report's offset or later: the processor
    /// applied those after its report, so the report is the older value.
    void forwardOutput(Steinberg::Vst::IParameterChanges* input);

    std::unique_ptr<HostContext> host_;  ///< its reference counting never deletes: owned here
    Steinberg::IPtr<Steinberg::Vst::IComponent> component_;
    Steinberg::IPtr<Steinberg::Vst::IAudioProcessor> processor_;
    bool active_ = false;
    double sampleRate_ = 0.0;
    std::atomic<double> tempo_{0.0};
    Steinberg::Vst::TSamples position_ = 0;  ///< the audio thread's
    Steinberg::Vst::ProcessContext context_{};
    ParameterChanges output_;
    ProcessorOutputListener* listener_ = nullptr;
};

/// An edit controller as a host holds it, with the recording handler as its
/// host. Every call made through controller() or units() is marked as a call
/// of the host's into the plug-in (HostCalls.h).
class ControllerInstance {
public:
    /// Creates the controller class `cid`, initializes it and gives it `handler`.
    static std::unique_ptr<ControllerInstance> create(const Module& module, const Steinberg::TUID cid,
                                                      Steinberg::Vst::IComponentHandler* handler,
                                                      std::string& error);
    /// Creates the module's first "Component Controller Class".
    static std::unique_ptr<ControllerInstance> create(const Module& module,
                                                      Steinberg::Vst::IComponentHandler* handler,
                                                      std::string& error);
    ~ControllerInstance();

    ControllerInstance(const ControllerInstance&) = delete;
    ControllerInstance& operator=(const ControllerInstance&) = delete;

    Steinberg::Vst::IEditController* controller() const { return guarded_.get(); }
    /// The unit and program-list interface, or null.
    Steinberg::Vst::IUnitInfo* units() const {
        return guarded_ && guarded_->pluginUnits() ? guarded_.get() : nullptr;
    }

    /// Parameter id of the program-change parameter, or -1 when there is none.
    int64_t programChangeId() const;
    /// Display text of a normalized value.
    std::string valueText(Steinberg::Vst::ParamID id, double normalized) const;
    /// Normalized value of a display text; false when the controller refuses it.
    bool valueFromText(Steinberg::Vst::ParamID id, const std::string& text, double& normalized) const;

    std::vector<uint8_t> saveState() const;
    Steinberg::tresult loadState(const std::vector<uint8_t>& bytes);
    Steinberg::tresult loadComponentState(const std::vector<uint8_t>& bytes);

private:
    ControllerInstance() = default;

    std::unique_ptr<HostContext> context_;  ///< its reference counting never deletes: owned here
    std::unique_ptr<GuardedController> guarded_;
};

}  // namespace vsthost
