#pragma once
// A component handler that records, in order, every call a controller makes to
// its host, so tests and tools can see exactly what a DAW would receive. It
// holds the plug-in to the rules real hosts impose (HostCalls.h): a call made
// from inside one of the host's calls into the plug-in, or off the thread that
// created the handler (the host's UI thread), is reported as a violation.
//
// It is also the host's UI loop for the controller: on Linux it offers
// Steinberg::Linux::IRunLoop, as hosts do through their handler; on Windows
// the loop is the thread's message queue. pump() runs it.

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "pluginterfaces/vst/ivsteditcontroller.h"
#ifndef _WIN32
#include "host/RunLoop.h"
#include "pluginterfaces/gui/iplugview.h"
#endif

namespace vsthost {

struct HostCall {
    enum Kind { kBeginEdit, kPerformEdit, kEndEdit, kRestartComponent };
    Kind kind;
    Steinberg::Vst::ParamID id = 0;          ///< edits
    Steinberg::Vst::ParamValue value = 0.0;  ///< performEdit
    Steinberg::int32 flags = 0;              ///< restartComponent

    bool operator==(const HostCall& other) const {
        return kind == other.kind && id == other.id && value == other.value && flags == other.flags;
    }
};

std::string describe(const HostCall& call);

class RecordingComponentHandler : public Steinberg::Vst::IComponentHandler
#ifndef _WIN32
    ,
                                  public RunLoopProvider
#endif
{
public:
    /// The calling thread becomes the host's UI thread.
    RecordingComponentHandler();
    virtual ~RecordingComponentHandler();

    const std::vector<HostCall>& calls() const { return calls_; }
    void clear() { calls_.clear(); }
    /// What the plug-in did that a real host would not survive, in order.
    std::vector<std::string> violations() const;

    /// Runs the host's UI loop on this thread until nothing of the plug-in's
    /// waits in it, or `maxWait` has passed: on Linux the timers registered
    /// through this handler as they fall due, on Windows the thread's
    /// messages until none has come for 50 ms. Answers whether anything ran.
    bool pump(std::chrono::milliseconds maxWait = std::chrono::milliseconds(200));
#ifndef _WIN32
    size_t timerCount() const { return loop_.timerCount(); }
#endif

    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id,
                                              Steinberg::Vst::ParamValue valueNormalized) override;
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    // Owned by the host; a controller's references never delete it.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

protected:
    /// Records `call` and reports it when it breaks the host's rules.
    void record(const HostCall& call);

private:
    std::thread::id uiThread_ = std::this_thread::get_id();
    std::vector<HostCall> calls_;
    mutable std::mutex violationsMutex_;
    std::vector<std::string> violations_;
};

}  // namespace vsthost
