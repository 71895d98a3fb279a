#pragma once
// The toolkit's X11 run loop for an LV2 UI. LV2 gives a UI no run loop of the
// host's: the host calls the UI's idle() on its UI thread, at about 30 Hz, and
// each call turns this loop once. A turn polls the registered descriptors
// without waiting and calls the handlers of those that are readable, then
// fires the timers that are due. Timers run late by up to one idle period.
//
// All calls happen on the host's UI thread.

#include <chrono>
#include <cstdint>
#include <vector>

#include "vstgui/platform/x11/x11runloop.h"

namespace quorelle {
namespace lv2ui {

class IdleRunLoop : public VSTGUI::X11::IRunLoop {
public:
    using Clock = std::chrono::steady_clock;

    bool registerEventHandler(int fd, VSTGUI::X11::IEventHandler* handler) override;
    bool unregisterEventHandler(VSTGUI::X11::IEventHandler* handler) override;
    bool registerTimer(uint64_t intervalMs, VSTGUI::X11::ITimerHandler* handler) override;
    bool unregisterTimer(VSTGUI::X11::ITimerHandler* handler) override;

    /// One turn: handlers of readable descriptors, then due timers. A handler
    /// or timer may register and unregister others (or itself) as it runs;
    /// one unregistered during the turn is not called after that.
    void turn();
    /// The same at a given time, for timers.
    void turn(Clock::time_point now);

    size_t eventHandlerCount() const { return events.size(); }
    size_t timerCount() const { return timers.size(); }

private:
    struct Event {
        int fd;
        VSTGUI::X11::IEventHandler* handler;
    };
    struct Timer {
        VSTGUI::X11::ITimerHandler* handler;
        Clock::duration interval;
        Clock::time_point due;
    };
    bool hasEvent(VSTGUI::X11::IEventHandler* handler) const;
    bool hasTimer(VSTGUI::X11::ITimerHandler* handler) const;

    std::vector<Event> events;
    std::vector<Timer> timers;
};

}  // namespace lv2ui
}  // namespace quorelle
