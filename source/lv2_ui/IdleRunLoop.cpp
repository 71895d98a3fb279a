/*
 * Keeps two lists, descriptors and timers, each entry identified by its handler pointer, and
 * serves both from turn(). A turn works from copies of what is ready and looks each handler up
 * again in the live list before calling it, so callbacks can change the lists freely.
 */
#include "lv2_ui/IdleRunLoop.h"

#include <poll.h>

#include <algorithm>

namespace quorelle {
namespace lv2ui {

using VSTGUI::X11::IEventHandler;
using VSTGUI::X11::ITimerHandler;

bool IdleRunLoop::hasEvent(IEventHandler* handler) const {
    return std::any_of(events.begin(), events.end(), [&](const Event& e) { return e.handler == handler; });
}

bool IdleRunLoop::hasTimer(ITimerHandler* handler) const {
    return std::any_of(timers.begin(), timers.end(), [&](const Timer& t) { return t.handler == handler; });
}

bool IdleRunLoop::registerEventHandler(int fd, IEventHandler* handler) {
    // The handler is the only key for removal, so one handler can watch just one descriptor at a
    // time.
    if (fd < 0 || !handler || hasEvent(handler)) return false;
    events.push_back({fd, handler});
    return true;
}

bool IdleRunLoop::unregisterEventHandler(IEventHandler* handler) {
    const auto it =
        std::find_if(events.begin(), events.end(), [&](const Event& e) { return e.handler == handler; });
    if (it == events.end()) return false;
    events.erase(it);
    return true;
}

bool IdleRunLoop::registerTimer(uint64_t intervalMs, ITimerHandler* handler) {
    // A zero interval would make the timer due again on every turn.
    if (!handler || intervalMs == 0 || hasTimer(handler)) return false;
    const Clock::duration interval = std::chrono::milliseconds(intervalMs);
    timers.push_back({handler, interval, Clock::now() + interval});
    return true;
}

bool IdleRunLoop::unregisterTimer(ITimerHandler* handler) {
    const auto it =
        std::find_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.handler == handler; });
    if (it == timers.end()) return false;
    timers.erase(it);
    return true;
}

void IdleRunLoop::turn() { turn(Clock::now()); }

void IdleRunLoop::turn(Clock::time_point now) {
    if (!events.empty()) {
        std::vector<pollfd> fds;
        fds.reserve(events.size());
        for (const Event& e : events) fds.push_back({e.fd, POLLIN, 0});
        // The handlers of this turn, as they were before any of them ran.
        const std::vector<Event> polled = events;
        // A zero timeout keeps the host's thread from blocking; on an error (-1) the handlers are
        // skipped and polled again next turn.
        if (poll(fds.data(), fds.size(), 0) > 0) {
            for (size_t i = 0; i < polled.size(); ++i) {
                if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                if (hasEvent(polled[i].handler)) polled[i].handler->onEvent();
            }
        }
    }
    // Collected before any call, since onTimer() may add or remove timers and invalidate this
    // iteration.
    std::vector<ITimerHandler*> due;
    for (Timer& t : timers) {
        if (t.due > now) continue;
        due.push_back(t.handler);
        // The next tick a period on; a loop turned too seldom skips the ticks
        // it missed rather than firing them in a burst.
        t.due += t.interval;
        // With a 20 ms interval, due at 100 and now 110 gives 120, keeping the phase; now 170
        // gives 190.
        if (t.due <= now) t.due = now + t.interval;
    }
    for (ITimerHandler* handler : due)
        if (hasTimer(handler)) handler->onTimer();
}

}  // namespace lv2ui
}  // namespace quorelle
