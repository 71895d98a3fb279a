#include "vstgui/platform/x11/x11timer.h"

#include "vstgui/platform/x11/x11frame.h"

namespace VSTGUI {
namespace X11 {

bool Timer::start(uint32_t periodMs) {
    stop();
    SharedPointer<IRunLoop> loop = RunLoop::get();
    if (!loop || !loop->registerTimer(periodMs, this)) return false;
    runLoop = loop;
    return true;
}

void Timer::stop() {
    if (!runLoop) return;
    runLoop->unregisterTimer(this);
    runLoop = nullptr;
}

void Timer::onTimer() {
    callback->fire();
    // What the tick changed is shown now rather than at the next event.
    Frame::paintAll();
}

}  // namespace X11
}  // namespace VSTGUI
