/*
 * Wraps a platform timer that calls back into fire(), which passes the tick to either the target
 * or the function, depending on the constructor used.
 */
#include "vstgui/cvstguitimer.h"

namespace VSTGUI {

IdStringPtr CVSTGUITimer::kMsgTimer = "timer fired";

CVSTGUITimer::CVSTGUITimer(CBaseObject* target, uint32_t fireTime, bool doStart)
    : fireTime(fireTime), target(target) {
    if (doStart) start();
}

CVSTGUITimer::CVSTGUITimer(const CallbackFunc& callback, uint32_t fireTime, bool doStart)
    : fireTime(fireTime), callback(callback) {
    if (doStart) start();
}

CVSTGUITimer::~CVSTGUITimer() { stop(); }

bool CVSTGUITimer::start() {
    // The platform timer is created once, on the first start, and reused; if creation or starting
    // fails, running stays false.
    if (!platformTimer) platformTimer = getPlatformFactory().createTimer(this);
    running = platformTimer && platformTimer->start(fireTime);
    return running;
}

bool CVSTGUITimer::stop() {
    if (platformTimer) platformTimer->stop();
    const bool wasRunning = running;
    running = false;
    return wasRunning;
}

bool CVSTGUITimer::setFireTime(uint32_t newFireTime) {
    fireTime = newFireTime;
    // Starting again re-arms the same platform timer with the new period; a stopped timer just
    // keeps the value for its next start.
    if (running) return start();
    return true;
}

void CVSTGUITimer::fire() {
    // The target may give up the last reference to this timer while it runs.
    remember();
    if (target) {
        target->notify(this, kMsgTimer);
    } else if (callback) {
        callback(this);
    }
    forget();
}

}  // namespace VSTGUI
