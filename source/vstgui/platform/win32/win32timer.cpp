#include "vstgui/platform/win32/win32timer.h"

#include <map>

#include "vstgui/platform/win32/win32frame.h"

namespace VSTGUI {
namespace Win32 {

namespace {

// Running timers by their Win32 id (timers without a window get ids of
// their own). Never destroyed, like the frames' list.
std::map<UINT_PTR, Timer*>& runningTimers() {
    static auto* timers = new std::map<UINT_PTR, Timer*>;
    return *timers;
}

}  // namespace

bool Timer::start(uint32_t periodMs) {
    stop();
    id = SetTimer(nullptr, 0, periodMs > 0 ? periodMs : 1, &Timer::onTimer);
    if (!id) return false;
    runningTimers()[id] = this;
    return true;
}

void Timer::stop() {
    if (!id) return;
    KillTimer(nullptr, id);
    runningTimers().erase(id);
    id = 0;
}

void CALLBACK Timer::onTimer(HWND, UINT, UINT_PTR id, DWORD) {
    auto& timers = runningTimers();
    const auto it = timers.find(id);
    if (it == timers.end()) return;
    it->second->callback->fire();
    // What the tick changed is painted soon rather than at the next event.
    Frame::invalidateAll();
}

}  // namespace Win32
}  // namespace VSTGUI
