#pragma once
// A platform timer on the installed X11 run loop.

#include "vstgui/iplatform.h"
#include "vstgui/platform/x11/x11runloop.h"

namespace VSTGUI {
namespace X11 {

class Timer : public IPlatformTimer, private ITimerHandler {
public:
    explicit Timer(IPlatformTimerCallback* callback) : callback(callback) {}
    ~Timer() override { stop(); }

    bool start(uint32_t periodMs) override;
    void stop() override;

private:
    void onTimer() override;

    IPlatformTimerCallback* callback;
    SharedPointer<IRunLoop> runLoop;  ///< the loop it is registered with, while running
};

}  // namespace X11
}  // namespace VSTGUI
