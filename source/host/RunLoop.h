#pragma once
// The host's UI loop for plug-in views on Linux: polls the descriptors and
// runs the timers that views register through Steinberg::Linux::IRunLoop, on
// the calling thread.

#include <chrono>
#include <cstdint>
#include <vector>

#include "pluginterfaces/gui/iplugview.h"

namespace vsthost {

class RunLoop {
public:
    RunLoop() = default;
    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    /// Keeps a reference to `handler` until it is unregistered. False when it is registered already.
    bool registerEventHandler(Steinberg::Linux::IEventHandler* handler, int fd);
    bool unregisterEventHandler(Steinberg::Linux::IEventHandler* handler);
    bool registerTimer(Steinberg::Linux::ITimerHandler* handler, uint64_t intervalMs);
    bool unregisterTimer(Steinberg::Linux::ITimerHandler* handler);

    size_t eventHandlerCount() const { return handlers.size(); }
    size_t timerCount() const { return timers.size(); }

    /// Waits at most `maxWait` for a registered descriptor, a due timer or
    /// `ownFd` (the host's own connection; −1 for none), and runs what is due.
    /// Answers whether `ownFd` became readable.
    bool runOnce(std::chrono::milliseconds maxWait, int ownFd);

private:
    using Clock = std::chrono::steady_clock;
    struct Handler {
        uint64_t id;
        Steinberg::Linux::IEventHandler* handler;
        int fd;
    };
    struct Timer {
        uint64_t id;
        Steinberg::Linux::ITimerHandler* handler;
        std::chrono::milliseconds interval;
        Clock::time_point due;
    };
    Handler* findHandler(uint64_t id);
    Timer* findTimer(uint64_t id);

    std::vector<Handler> handlers;
    std::vector<Timer> timers;
    uint64_t nextId = 1;
};

/// Steinberg::Linux::IRunLoop over a RunLoop, for the host's objects that
/// offer plug-ins a run loop (its component handler, its plug frame); the
/// object itself answers queryInterface and counts references.
class RunLoopProvider : public Steinberg::Linux::IRunLoop {
public:
    Steinberg::tresult PLUGIN_API registerEventHandler(Steinberg::Linux::IEventHandler* handler,
                                                       Steinberg::Linux::FileDescriptor fd) override;
    Steinberg::tresult PLUGIN_API unregisterEventHandler(Steinberg::Linux::IEventHandler* handler) override;
    Steinberg::tresult PLUGIN_API registerTimer(Steinberg::Linux::ITimerHandler* handler,
                                                Steinberg::Linux::TimerInterval milliseconds) override;
    Steinberg::tresult PLUGIN_API unregisterTimer(Steinberg::Linux::ITimerHandler* handler) override;

protected:
    RunLoop loop_;
};

}  // namespace vsthost
