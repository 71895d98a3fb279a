#pragma once
// Runs a callback on the UI thread's next turn, after the host's current call
// into the plug-in has returned.
//
// Linux: a short one-shot timer on one of the host's run loops
// (Steinberg::Linux::IRunLoop). The owner names the loops it knows of, in the
// order it prefers them; a request uses the first one that takes the timer.
// Windows: a message posted to a message-only window of the UI thread.
//
// Requests, cancels and the callback all happen on the UI thread. After
// cancel() or destruction a timer or message that still arrives does nothing.

#include <functional>

#include "pluginterfaces/base/funknown.h"

#ifndef _WIN32
#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/gui/iplugview.h"
#endif

namespace quorelle {

class QrUiTurn {
public:
    explicit QrUiTurn(std::function<void()> callback);
    ~QrUiTurn();
    QrUiTurn(const QrUiTurn&) = delete;
    QrUiTurn& operator=(const QrUiTurn&) = delete;

    /// Makes what the requests need on the calling thread, the UI thread (the
    /// message window on Windows). False when it cannot.
    bool open();
    /// Cancels a pending turn and releases what open() made and the loops.
    void close();

    /// Asks for one call of the callback on a later turn; a request while one
    /// is pending adds nothing. False when there is no way to get a turn (no
    /// loop known, every loop refused the timer, or no window).
    bool request();
    /// Forgets a pending request.
    void cancel();
    bool isPending() const { return pending; }

#ifndef _WIN32
    /// The loops to ask, in order of preference: the component handler's, an
    /// open view's frame's, the host context's. Null for one that is unknown.
    /// A pending timer on a loop that goes away is cancelled.
    enum LoopSource { kHandlerLoop, kFrameLoop, kContextLoop, kLoopSourceCount };
    void setLoop(LoopSource source, Steinberg::FUnknown* provider);
#endif

private:
    friend struct QrUiTurnAccess;  // the platform's timer and window procedure
    void fire();

    std::function<void()> callback;
    bool pending = false;
#ifdef _WIN32
    void* window = nullptr;
#else
    class Timer;
    Steinberg::IPtr<Steinberg::Linux::IRunLoop> loops[kLoopSourceCount];
    Steinberg::IPtr<Steinberg::Linux::IRunLoop> timerLoop;  ///< where the pending timer is
    Steinberg::IPtr<Timer> timer;
#endif
};

}  // namespace quorelle
