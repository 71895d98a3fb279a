#pragma once
// The host's event loop as the X11 platform sees it. On Linux the toolkit has
// no thread or loop of its own: the host watches the X connection's file
// descriptor and runs the timers, and calls back on its UI thread.

#include <cstdint>

#include "vstgui/iplatform.h"

namespace VSTGUI {
namespace X11 {

class IEventHandler {
public:
    virtual ~IEventHandler() = default;
    /// The registered descriptor is readable.
    virtual void onEvent() = 0;
};

class ITimerHandler {
public:
    virtual ~ITimerHandler() = default;
    virtual void onTimer() = 0;
};

class IRunLoop : public ReferenceCounted<IReference> {
public:
    virtual bool registerEventHandler(int fd, IEventHandler* handler) = 0;
    virtual bool unregisterEventHandler(IEventHandler* handler) = 0;
    virtual bool registerTimer(uint64_t intervalMs, ITimerHandler* handler) = 0;
    virtual bool unregisterTimer(ITimerHandler* handler) = 0;
};

/// Frame settings for X11: the run loop the frame's window uses.
struct FrameConfig : IPlatformFrameConfig {
    SharedPointer<IRunLoop> runLoop;
};

/// The run loop used by timers, and by frames opened without a FrameConfig.
struct RunLoop {
    /// Installs `runLoop` unless one is installed already; calls nest.
    static void init(const SharedPointer<IRunLoop>& runLoop);
    /// Ends what the matching init() started; the last call uninstalls it.
    static void exit();
    static SharedPointer<IRunLoop> get();
};

}  // namespace X11
}  // namespace VSTGUI
