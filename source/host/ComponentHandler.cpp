/*
 * Turns every edit or restart call a controller makes into a HostCall and appends it to one list
 * in order of arrival. The four interface methods all go through record(), which checks the call
 * against the marks of HostCalls.h and the handler's own thread before storing it. Broken rules
 * are kept as text under a mutex and also sent to the reporter. pump() has one body for the
 * Windows message queue and one for the timers and event handlers of loop_.
 */
#include "ComponentHandler.h"

#include <algorithm>
#include <cstdio>

#include "host/HostCalls.h"

#ifdef _WIN32
#include <windows.h>
#endif

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace vsthost {

std::string describe(const HostCall& call) {
    // The longest text is a performEdit: 12 characters up to the bracket, 10 digits of id, 2 of
    // separator, at most 24 for the value and 1 to close, 49 in all.
    char text[96];
    switch (call.kind) {
        case HostCall::kBeginEdit:
            std::snprintf(text, sizeof text, "beginEdit(%u)", call.id);
            break;
        case HostCall::kPerformEdit:
            // 17 significant digits tell any two different doubles apart, so 0.1 prints as
            // 0.10000000000000001.
            std::snprintf(text, sizeof text, "performEdit(%u, %.17g)", call.id, call.value);
            break;
        case HostCall::kEndEdit:
            std::snprintf(text, sizeof text, "endEdit(%u)", call.id);
            break;
        case HostCall::kRestartComponent:
            std::snprintf(text, sizeof text, "restartComponent(0x%x)", static_cast<unsigned>(call.flags));
            break;
    }
    return text;
}

RecordingComponentHandler::RecordingComponentHandler() = default;

RecordingComponentHandler::~RecordingComponentHandler() = default;

std::vector<std::string> RecordingComponentHandler::violations() const {
    std::lock_guard<std::mutex> lock(violationsMutex_);
    return violations_;
}

void RecordingComponentHandler::record(const HostCall& call) {
    std::string problem;
    // The mark belongs to the calling thread, so a call from another thread does not see the UI
    // thread's mark and falls to the thread test. A call that breaks both rules gets this text
    // only.
    if (const char* inside = currentPluginCall()) {
        problem = "the plug-in called " + describe(call) + " from inside the host's call to " + inside +
                  ": a host that holds its lock there waits for ever";
    } else if (std::this_thread::get_id() != uiThread_) {
        problem = "the plug-in called " + describe(call) + " off the host's UI thread";
    }
    if (!problem.empty()) {
        {
            // The lock ends with this block, before the reporter runs, so a reporter may call
            // violations() without blocking on the same mutex.
            std::lock_guard<std::mutex> lock(violationsMutex_);
            violations_.push_back(problem);
        }
        reportViolation(problem);
    }
    // A call that broke a rule is stored as well.
    calls_.push_back(call);
}

tresult PLUGIN_API RecordingComponentHandler::beginEdit(ParamID id) {
    // The unused fields get the defaults of HostCall, because its comparison looks at all four
    // fields.
    record({HostCall::kBeginEdit, id, 0.0, 0});
    return kResultOk;
}

tresult PLUGIN_API RecordingComponentHandler::performEdit(ParamID id, ParamValue valueNormalized) {
    record({HostCall::kPerformEdit, id, valueNormalized, 0});
    return kResultOk;
}

tresult PLUGIN_API RecordingComponentHandler::endEdit(ParamID id) {
    record({HostCall::kEndEdit, id, 0.0, 0});
    return kResultOk;
}

tresult PLUGIN_API RecordingComponentHandler::restartComponent(int32 flags) {
    record({HostCall::kRestartComponent, 0, 0.0, flags});
    return kResultOk;
}

#ifdef _WIN32

bool RecordingComponentHandler::pump(std::chrono::milliseconds maxWait) {
    // A host's UI loop does not stop at the first empty look at the queue: a
    // message posted a moment ago is still handled on a later round. So the
    // loop runs until the queue has stayed empty for a short while, or until
    // `maxWait` has passed.
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + maxWait;
    const Clock::duration quiet = std::min<Clock::duration>(maxWait, std::chrono::milliseconds(50));
    Clock::time_point lastMessage = Clock::now();
    bool ran = false;
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
            ran = true;
            lastMessage = Clock::now();
            // Without this test, handlers that keep posting new messages would hold the inner loop
            // past `maxWait`.
            if (lastMessage >= end) return ran;
        }
        const Clock::time_point now = Clock::now();
        // With the default 200 ms, a last message at 30 ms ends the wait at 80 ms, and one at 180
        // ms ends it at 200, not 230.
        const Clock::time_point until = std::min(end, lastMessage + quiet);
        if (now >= until) return ran;
        // The cast cuts off fractions, so 0.4 ms would become a wait of 0 and the loop would spin;
        // adding 1 rounds up.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count() + 1;
        MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(left), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

#else

bool RecordingComponentHandler::pump(std::chrono::milliseconds maxWait) {
    // At least one round, so that a zero wait still runs what is due.
    const auto end = std::chrono::steady_clock::now() + maxWait;
    bool ran = false;
    while (loop_.timerCount() > 0 || loop_.eventHandlerCount() > 0) {
        // Held at zero once the end has passed, so runOnce is not given a negative wait.
        const auto left =
            std::max(std::chrono::steady_clock::duration::zero(), end - std::chrono::steady_clock::now());
        loop_.runOnce(std::chrono::duration_cast<std::chrono::milliseconds>(left), -1);
        ran = true;
        // Tests the time left before the round, so the round made with zero wait is the last.
        if (left == std::chrono::steady_clock::duration::zero()) break;
    }
    return ran;
}

#endif

tresult PLUGIN_API RecordingComponentHandler::queryInterface(const TUID iid, void** obj) {
    if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) ||
        FUnknownPrivate::iidEqual(iid, IComponentHandler::iid)) {
        *obj = static_cast<IComponentHandler*>(this);
        return kResultOk;
    }
#ifndef _WIN32
    // The pointer must be that of the IRunLoop base, since the caller uses the void pointer as
    // that interface without any further cast.
    if (FUnknownPrivate::iidEqual(iid, Linux::IRunLoop_iid)) {
        *obj = static_cast<Linux::IRunLoop*>(this);
        return kResultOk;
    }
#endif
    *obj = nullptr;
    return kNoInterface;
}

}  // namespace vsthost
