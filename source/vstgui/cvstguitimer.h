#pragma once
// A repeating timer on the UI thread. On each period it sends kMsgTimer to its
// target object, or calls its function.

#include <functional>
#include <memory>

#include "vstgui/iplatform.h"
#include "vstgui/vstguibase.h"

namespace VSTGUI {

class CVSTGUITimer : public CBaseObject, private IPlatformTimerCallback {
public:
    using CallbackFunc = std::function<void(CVSTGUITimer*)>;

    /// The message sent to the target; compare by pointer.
    static IdStringPtr kMsgTimer;

    /// A timer that notifies `target` (not retained) every `fireTime` ms.
    CVSTGUITimer(CBaseObject* target, uint32_t fireTime = 100, bool doStart = false);
    CVSTGUITimer(const CallbackFunc& callback, uint32_t fireTime = 100, bool doStart = true);
    ~CVSTGUITimer() override;

    /// Starts firing; false when the platform has no run loop to time with.
    bool start();
    bool stop();
    bool isRunning() const { return running; }
    /// Changes the period; a running timer restarts with the new one.
    bool setFireTime(uint32_t newFireTime);
    uint32_t getFireTime() const { return fireTime; }

private:
    void fire() override;

    uint32_t fireTime;
    CBaseObject* target = nullptr;
    CallbackFunc callback;
    std::unique_ptr<IPlatformTimer> platformTimer;
    bool running = false;
};

}  // namespace VSTGUI
