#include "vstgui/platform/x11/x11runloop.h"

namespace VSTGUI {
namespace X11 {

namespace {

struct Installed {
    SharedPointer<IRunLoop> runLoop;
    int count = 0;
};

// Created on first use and never destroyed: a host that quits with an editor
// open may close it from its exit handlers, after static objects are gone.
Installed& installed() {
    static Installed* i = new Installed;
    return *i;
}

}  // namespace

void RunLoop::init(const SharedPointer<IRunLoop>& runLoop) {
    auto& i = installed();
    if (i.count++ == 0) i.runLoop = runLoop;
}

void RunLoop::exit() {
    auto& i = installed();
    if (i.count == 0) return;
    if (--i.count == 0) i.runLoop = nullptr;
}

SharedPointer<IRunLoop> RunLoop::get() { return installed().runLoop; }

}  // namespace X11
}  // namespace VSTGUI
