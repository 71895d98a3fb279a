/*
 * Runs event handlers and timers on the thread that calls runOnce(), which sleeps in poll() until
 * a descriptor is ready or the nearest timer is due. Registration stores a counted reference along
 * with an id from one counter shared by both lists. Since callbacks may change these lists,
 * runOnce() works from collected ids and looks each up again before using it. RunLoopProvider
 * offers the same functions to plug-ins, turning the bool answers into result codes.
 */
#include "host/RunLoop.h"

#include <poll.h>

#include <algorithm>

using namespace Steinberg;

namespace vsthost {

RunLoop::~RunLoop() {
    for (auto& h : handlers) h.handler->release();
    for (auto& t : timers) t.handler->release();
}

bool RunLoop::registerEventHandler(Linux::IEventHandler* handler, int fd) {
    if (!handler || fd < 0) return false;
    // A handler object can be registered once only, even with a different descriptor; the second
    // attempt is refused and takes no reference.
    for (const auto& h : handlers)
        if (h.handler == handler) return false;
    handler->addRef();
    handlers.push_back({nextId++, handler, fd});
    return true;
}

bool RunLoop::unregisterEventHandler(Linux::IEventHandler* handler) {
    auto it = std::find_if(handlers.begin(), handlers.end(),
                           [&](const Handler& h) { return h.handler == handler; });
    if (it == handlers.end()) return false;
    handlers.erase(it);
    // Comes after the erase because this may be the last reference, and the list must not hold a
    // pointer to a destroyed handler.
    handler->release();
    return true;
}

bool RunLoop::registerTimer(Linux::ITimerHandler* handler, uint64_t intervalMs) {
    if (!handler || intervalMs == 0) return false;
    for (const auto& t : timers)
        if (t.handler == handler) return false;
    handler->addRef();
    const std::chrono::milliseconds interval(intervalMs);
    // The first tick comes one full interval after registration, not at once.
    timers.push_back({nextId++, handler, interval, Clock::now() + interval});
    return true;
}

bool RunLoop::unregisterTimer(Linux::ITimerHandler* handler) {
    auto it =
        std::find_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.handler == handler; });
    if (it == timers.end()) return false;
    timers.erase(it);
    handler->release();
    return true;
}

// Ids are not reused, so an id taken before a callback cannot match a handler registered during
// it. The pointer returned is into the vector and goes stale when the list changes.
RunLoop::Handler* RunLoop::findHandler(uint64_t id) {
    for (auto& h : handlers)
        if (h.id == id) return &h;
    return nullptr;
}

RunLoop::Timer* RunLoop::findTimer(uint64_t id) {
    for (auto& t : timers)
        if (t.id == id) return &t;
    return nullptr;
}

bool RunLoop::runOnce(std::chrono::milliseconds maxWait, int ownFd) {
    auto now = Clock::now();
    auto wakeUp = now + maxWait;
    // The nearest timer shortens the sleep: with maxWait at 100 ms and a timer due in 30 ms, poll
    // waits 30 ms. An overdue timer makes the difference negative, which is raised to 0 for the
    // call.
    for (const auto& t : timers) wakeUp = std::min(wakeUp, t.due);
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(wakeUp - now).count();

    std::vector<pollfd> fds;
    std::vector<uint64_t> ids;
    for (const auto& h : handlers) {
        fds.push_back({h.fd, POLLIN, 0});
        ids.push_back(h.id);
    }
    // Added last and without an entry in ids, so the handler loop never reaches it and fds.back()
    // finds it at the end.
    if (ownFd >= 0) fds.push_back({ownFd, POLLIN, 0});
    ::poll(fds.data(), fds.size(), static_cast<int>(std::max<int64_t>(0, wait)));

    // Callbacks may register and unregister; each one is looked up again before its call.
    for (size_t i = 0; i < ids.size(); ++i) {
        // poll reports hang-ups and errors without being asked, and the handler is told of those
        // too.
        if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        Handler* h = findHandler(ids[i]);
        if (!h) continue;
        Linux::IEventHandler* handler = h->handler;
        const int fd = h->fd;
        // The handler may unregister itself inside the callback; this extra reference keeps it
        // alive until the call returns. Its pointer and descriptor were copied out because h may
        // dangle by then.
        handler->addRef();
        handler->onFDIsSet(fd);
        handler->release();
    }
    now = Clock::now();
    // Collected before any timer runs, so one registered by a callback waits for the next
    // runOnce().
    std::vector<uint64_t> due;
    for (const auto& t : timers)
        if (t.due <= now) due.push_back(t.id);
    for (uint64_t id : due) {
        Timer* t = findTimer(id);
        if (!t) continue;
        // A late timer skips the ticks it missed instead of catching up.
        t->due += t->interval;
        // For a 10 ms timer due at 100, running at 105 makes the next tick 110; running at 137
        // finds 110 already past and sets 147. This is done before the callback, which may
        // invalidate t.
        if (t->due <= now) t->due = now + t->interval;
        Linux::ITimerHandler* handler = t->handler;
        handler->addRef();
        handler->onTimer();
        handler->release();
    }
    return ownFd >= 0 && (fds.back().revents & POLLIN);
}

// kInvalidArgument stands for each refusal alike: a null handler, a negative descriptor or a
// handler registered already.
tresult PLUGIN_API RunLoopProvider::registerEventHandler(Linux::IEventHandler* handler,
                                                         Linux::FileDescriptor fd) {
    return loop_.registerEventHandler(handler, fd) ? kResultTrue : kInvalidArgument;
}

tresult PLUGIN_API RunLoopProvider::unregisterEventHandler(Linux::IEventHandler* handler) {
    return loop_.unregisterEventHandler(handler) ? kResultTrue : kInvalidArgument;
}

tresult PLUGIN_API RunLoopProvider::registerTimer(Linux::ITimerHandler* handler,
                                                  Linux::TimerInterval milliseconds) {
    return loop_.registerTimer(handler, milliseconds) ? kResultTrue : kInvalidArgument;
}

tresult PLUGIN_API RunLoopProvider::unregisterTimer(Linux::ITimerHandler* handler) {
    return loop_.unregisterTimer(handler) ? kResultTrue : kInvalidArgument;
}

}  // namespace vsthost
