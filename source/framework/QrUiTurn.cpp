/*
 * Delivers one callback on a later turn of the UI thread, through a posted window message on
 * Windows and a run loop timer elsewhere. A request sets the pending flag only once the message or
 * timer has been accepted, and the platform's callback then leads to fire, which clears the flag
 * and calls the owner. On Windows, open has to succeed before a request can; elsewhere a run loop
 * has to be set first. Closing cuts the link back to the object, so late deliveries find no owner.
 */
#include "framework/QrUiTurn.h"

#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include "base/source/fobject.h"
#endif

using namespace Steinberg;

namespace quorelle {

struct QrUiTurnAccess {
    static void fire(QrUiTurn& turn) { turn.fire(); }
#ifdef _WIN32
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
#endif
};

QrUiTurn::QrUiTurn(std::function<void()> callback) : callback(std::move(callback)) {}

QrUiTurn::~QrUiTurn() { close(); }

void QrUiTurn::fire() {
    // The request is used up before the callback runs, so that the callback
    // may ask for another turn.
    cancel();
    if (callback) callback();
}

#ifdef _WIN32

namespace {

constexpr UINT kTurnMessage = WM_APP + 0x51;
constexpr wchar_t kClassName[] = L"QuorelleUiTurn";
int liveWindows = 0;  // UI thread only

// The address of a function in this code selects the module that contains it, which for a plug-in
// is not the host's executable. The reference count stays unchanged, so no release is owed.
HINSTANCE thisModule() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&thisModule), &module);
    return module;
}

}  // namespace

LRESULT CALLBACK QrUiTurnAccess::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kTurnMessage) {
        // A message posted before a cancel or a close finds nothing pending.
        auto* turn = reinterpret_cast<QrUiTurn*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        // Cancelling leaves posted messages in the queue. After request, cancel, request, two
        // messages are waiting: the first runs the callback and clears the flag, the second does
        // nothing unless another request came in between.
        if (turn && turn->isPending()) fire(*turn);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

bool QrUiTurn::open() {
    if (window) return true;
    const HINSTANCE instance = thisModule();
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &QrUiTurnAccess::windowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kClassName;
    // The class is shared by every window of the module, so finding it already registered is
    // normal from the second object on.
    if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
    HWND made = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
    if (!made) {
        if (liveWindows == 0) UnregisterClassW(kClassName, instance);
        return false;
    }
    SetWindowLongPtrW(made, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    window = made;
    ++liveWindows;
    return true;
}

void QrUiTurn::close() {
    cancel();
    if (!window) return;
    HWND made = static_cast<HWND>(window);
    window = nullptr;
    SetWindowLongPtrW(made, GWLP_USERDATA, 0);
    // Messages still queued for the window are discarded with it.
    DestroyWindow(made);
    // A module's window classes outlive it unless it removes them.
    if (--liveWindows == 0) UnregisterClassW(kClassName, thisModule());
}

bool QrUiTurn::request() {
    if (pending) return true;
    if (!window || !PostMessageW(static_cast<HWND>(window), kTurnMessage, 0, 0)) return false;
    pending = true;
    return true;
}

void QrUiTurn::cancel() { pending = false; }

#else

namespace {

// Short enough to feel immediate, long enough to be after the host's call.
constexpr Linux::TimerInterval kTurnDelayMs = 10;

}  // namespace

// Reference counted apart from its owner, since a run loop may hold it longer than the owner
// lives; a null owner makes it inert.
class QrUiTurn::Timer : public FObject, public Linux::ITimerHandler {
public:
    explicit Timer(QrUiTurn* owner) : owner(owner) {}
    void PLUGIN_API onTimer() override {
        // A host may call a timer once more after it was unregistered.
        if (owner) QrUiTurnAccess::fire(*owner);
    }
    QrUiTurn* owner;

    OBJ_METHODS(Timer, FObject)
    DEFINE_INTERFACES
    DEF_INTERFACE(Linux::ITimerHandler)
    END_DEFINE_INTERFACES(FObject)
    REFCOUNT_METHODS(FObject)
};

bool QrUiTurn::open() { return true; }

void QrUiTurn::close() {
    cancel();
    for (auto& loop : loops) loop = nullptr;
}

bool QrUiTurn::request() {
    if (pending) return true;
    for (auto& loop : loops) {
        if (!loop) continue;
        IPtr<Timer> candidate = owned(new Timer(this));
        if (loop->registerTimer(candidate, kTurnDelayMs) == kResultTrue) {
            timer = candidate;
            timerLoop = loop;
            pending = true;
            return true;
        }
        // A loop that refused the timer might still hold it, so it is detached before the next
        // loop is tried.
        candidate->owner = nullptr;
    }
    return false;
}

void QrUiTurn::cancel() {
    pending = false;
    if (!timer) return;
    // Local references keep the timer and its loop alive while the members are cleared, so the
    // state is already consistent when the host is called.
    IPtr<Timer> old = timer;
    IPtr<Linux::IRunLoop> loop = timerLoop;
    timer = nullptr;
    timerLoop = nullptr;
    old->owner = nullptr;
    if (loop) loop->unregisterTimer(old);
}

void QrUiTurn::setLoop(LoopSource source, FUnknown* provider) {
    IPtr<Linux::IRunLoop> loop;
    if (provider) {
        Linux::IRunLoop* found = nullptr;
        if (provider->queryInterface(Linux::IRunLoop_iid, reinterpret_cast<void**>(&found)) == kResultTrue &&
            found)
            loop = owned(found);
    }
    if (loops[source] == loop) return;
    // The pending turn is dropped, not moved to another loop; a new request is needed to get one.
    if (timer && timerLoop == loops[source]) cancel();
    loops[source] = loop;
}

#endif

}  // namespace quorelle
