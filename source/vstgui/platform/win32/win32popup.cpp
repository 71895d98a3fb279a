/*
 * Creates the pop-up's window and turns its messages into calls on the pop-up callback, with mouse
 * positions in units. The window and the object are tied together in windowProc: WM_NCCREATE
 * stores the Popup pointer, the first message after that fills in hwnd, and WM_NCDESTROY clears
 * both and gives the class back, whether the pop-up or its owner ended the window. Window classes
 * are counted by kind, one entry for frames and one for pop-ups.
 */
#include "vstgui/platform/win32/win32popup.h"

#include <windowsx.h>

#include <cmath>
#include <string>

#include "vstgui/platform/win32/wicbitmap.h"

namespace VSTGUI {
namespace Win32 {

namespace {

struct WindowClass {
    std::wstring name;
    int users = 0;
};

WindowClass& windowClass(bool popup) {
    static WindowClass classes[2];
    return classes[popup ? 1 : 0];
}

}  // namespace

// `proc` matters only when the count is zero; while the class is in use, callers get the existing
// name and their `proc` is ignored. The returned pointer aims into the static entry, whose string
// is rewritten at the next acquire from zero.
const wchar_t* acquireWindowClass(bool popup, WNDPROC proc) {
    WindowClass& c = windowClass(popup);
    if (c.users == 0) {
        // A name of this module's own: two plug-ins built on this toolkit,
        // maybe of different versions, never share a class.
        c.name = std::wstring(popup ? L"QuorellePopup" : L"QuorelleFrame") +
                 std::to_wstring(reinterpret_cast<uintptr_t>(moduleInstance()));
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        // Double-clicks are told by Windows, with the user's own timing.
        wc.style = CS_DBLCLKS | (popup ? CS_DROPSHADOW : 0);
        wc.lpfnWndProc = proc;
        wc.hInstance = moduleInstance();
        wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        wc.lpszClassName = c.name.c_str();
        // A class still registered under this name is used as it is. After another error the count
        // stays at zero, so the next acquire tries again.
        if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return nullptr;
    }
    ++c.users;
    return c.name.c_str();
}

void releaseWindowClass(bool popup) {
    WindowClass& c = windowClass(popup);
    if (c.users > 0 && --c.users == 0) UnregisterClassW(c.name.c_str(), moduleInstance());
}

Popup::Popup(Frame& frame, HWND owner, int x, int y, const CPoint& size, IPlatformPopupCallback* callback,
             double scale)
    : frame(frame), callback(callback), scale(scale) {
    // The target comes first: without one, no class is acquired and hwnd stays null, which
    // isOpen() reports.
    target = createDCRenderTarget(scale);
    targetId = newRenderTargetId();
    const wchar_t* className = target ? acquireWindowClass(true, windowProc) : nullptr;
    if (!className) return;
    HWND made = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, className, L"", WS_POPUP,
                                x, y, static_cast<int>(size.x), static_cast<int>(size.y), owner, nullptr,
                                moduleInstance(), this);
    if (!made) {
        hwnd = nullptr;
        releaseWindowClass(true);
        return;
    }
    // windowProc has already set hwnd. Showing without activation leaves the focus with the frame,
    // which forwards the keys.
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    // With the capture, every click comes here, so a click outside is seen too.
    SetCapture(hwnd);
}

Popup::~Popup() {
    // ReleaseCapture sends WM_CAPTURECHANGED before it returns; the flag must be set by then, or
    // handle would report Escape for a pop-up that is already being destroyed.
    closing = true;
    if (hwnd) {
        if (GetCapture() == hwnd) ReleaseCapture();
        DestroyWindow(hwnd);
    }
    frame.popupClosed(this);
}

void Popup::invalidRect(const CRect& rect) {
    if (!hwnd) return;
    // Rounded outwards so that partly covered pixels are repainted: at scale 1.5, units 3 to 5
    // become pixels 4 to 8.
    RECT r{static_cast<LONG>(std::floor(rect.left * scale)), static_cast<LONG>(std::floor(rect.top * scale)),
           static_cast<LONG>(std::ceil(rect.right * scale)),
           static_cast<LONG>(std::ceil(rect.bottom * scale))};
    InvalidateRect(hwnd, &r, FALSE);
}

LRESULT CALLBACK Popup::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* popup = reinterpret_cast<Popup*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Windows sends some messages before WM_NCCREATE, when no object is stored yet.
    if (!popup) return DefWindowProcW(hwnd, message, wParam, lParam);
    // Messages come while the window is being made, before CreateWindowExW returns.
    if (!popup->hwnd) popup->hwnd = hwnd;
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        popup->hwnd = nullptr;
        releaseWindowClass(true);
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    return popup->handle(message, wParam, lParam);
}

// The callbacks may close the pop-up (and delete this object): nothing of it
// is touched after one of them.
LRESULT Popup::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    // Under capture the mouse can be left of or above the window, so the coordinates are signed:
    // at scale 2, pixel (-30, 50) becomes (-15, 25). Messages that carry no position leave this
    // value unused.
    const CPoint where(GET_X_LPARAM(lParam) / scale, GET_Y_LPARAM(lParam) / scale);
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC hdc = BeginPaint(hwnd, &ps);
            RECT client;
            GetClientRect(hwnd, &client);
            if (hdc && target && !IsRectEmpty(&ps.rcPaint))
                paintThrough(
                    target.get(), targetId, scale, hdc, client, ps.rcPaint,
                    [this](CDrawContext* context, const CRect& r) { callback->popupDraw(context, r); });
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;
        case WM_MOUSEACTIVATE:
            return MA_NOACTIVATE;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDBLCLK:
            callback->popupMouseDown(where);
            return 0;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP:
            callback->popupMouseUp(where);
            return 0;
        case WM_MOUSEMOVE:
            callback->popupMouseMoved(where);
            return 0;
        // lParam is the window gaining the capture, null when it was merely released; both count
        // as lost unless it is this window again.
        case WM_CAPTURECHANGED:
            // Another window took the mouse (the user switched away): the
            // pop-up closes as after Escape.
            if (!closing && reinterpret_cast<HWND>(lParam) != hwnd)
                callback->popupKeyDown(VirtualKey::kEscape);
            return 0;
        default:
            return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

}  // namespace Win32
}  // namespace VSTGUI
