#include "vstgui/platform/win32/win32frame.h"

#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "vstgui/platform/win32/wicbitmap.h"
#include "vstgui/platform/win32/win32popup.h"

#ifndef WM_DPICHANGED_AFTERPARENT
#define WM_DPICHANGED_AFTERPARENT 0x02E3
#endif

namespace VSTGUI {
namespace Win32 {

namespace {

// Frames open on this thread, for turning dirty views into invalid areas
// after timer ticks. Never destroyed, so that a frame closed during the
// process's exit can still leave the list.
std::vector<Frame*>& openFrames() {
    static auto* frames = new std::vector<Frame*>;
    return *frames;
}

int32_t modifiers() {
    int32_t m = 0;
    if (GetKeyState(VK_SHIFT) < 0) m |= kShift;
    if (GetKeyState(VK_CONTROL) < 0) m |= kControl;
    if (GetKeyState(VK_MENU) < 0) m |= kAlt;
    if (GetKeyState(VK_LWIN) < 0 || GetKeyState(VK_RWIN) < 0) m |= kApple;
    return m;
}

/// The modifiers of a mouse message: Shift and Ctrl as the message saw them
/// when the mouse moved or clicked, the others as the keyboard has them now.
int32_t mouseModifiers(WPARAM wParam) {
    int32_t m = modifiers() & ~(kShift | kControl);
    if (wParam & MK_SHIFT) m |= kShift;
    if (wParam & MK_CONTROL) m |= kControl;
    return m;
}

int32_t heldButtons(WPARAM wParam) {
    int32_t b = 0;
    if (wParam & MK_LBUTTON) b |= kLButton;
    if (wParam & MK_MBUTTON) b |= kMButton;
    if (wParam & MK_RBUTTON) b |= kRButton;
    if (wParam & MK_XBUTTON1) b |= kButton4;
    if (wParam & MK_XBUTTON2) b |= kButton5;
    return b;
}

/// The button a press or release message is about, and whether it is the
/// second press of a double-click.
int32_t buttonOf(UINT message, WPARAM wParam, bool& doubleClick) {
    doubleClick = false;
    switch (message) {
        case WM_LBUTTONDBLCLK:
            doubleClick = true;
            [[fallthrough]];
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
            return kLButton;
        case WM_MBUTTONDBLCLK:
            doubleClick = true;
            [[fallthrough]];
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
            return kMButton;
        case WM_RBUTTONDBLCLK:
            doubleClick = true;
            [[fallthrough]];
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
            return kRButton;
        case WM_XBUTTONDBLCLK:
            doubleClick = true;
            [[fallthrough]];
        case WM_XBUTTONDOWN:
        case WM_XBUTTONUP:
            return GET_XBUTTON_WPARAM(wParam) == XBUTTON1 ? kButton4 : kButton5;
        default:
            return 0;
    }
}

EditKey editKey(WPARAM key) {
    switch (key) {
        case VK_BACK:
            return EditKey::kBackspace;
        case VK_DELETE:
            return EditKey::kDelete;
        case VK_LEFT:
            return EditKey::kLeft;
        case VK_RIGHT:
            return EditKey::kRight;
        case VK_UP:
            return EditKey::kUp;
        case VK_DOWN:
            return EditKey::kDown;
        case VK_HOME:
            return EditKey::kHome;
        case VK_END:
            return EditKey::kEnd;
        case VK_RETURN:
            return EditKey::kReturn;
        case VK_ESCAPE:
            return EditKey::kEscape;
        case VK_TAB:
            return EditKey::kTab;
        default:
            return EditKey::kNone;
    }
}

VirtualKey popupKey(WPARAM key) {
    switch (key) {
        case VK_UP:
            return VirtualKey::kUp;
        case VK_DOWN:
            return VirtualKey::kDown;
        case VK_HOME:
            return VirtualKey::kHome;
        case VK_END:
            return VirtualKey::kEnd;
        case VK_RETURN:
            return VirtualKey::kReturn;
        case VK_ESCAPE:
            return VirtualKey::kEscape;
        default:
            return VirtualKey::kNone;
    }
}

double dpiScale(UINT dpi) { return dpi > 0 ? std::clamp(dpi / 96.0, 1.0, 4.0) : 1.0; }

/// The window's resolution where the system can tell it (Windows 10 and
/// later), else the system's.
double windowScale(HWND hwnd) {
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    static const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (getDpiForWindow) return dpiScale(getDpiForWindow(hwnd));
    return systemDisplayScale();
}

}  // namespace

double systemDisplayScale() {
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
    if (screen) ReleaseDC(nullptr, screen);
    return dpiScale(static_cast<UINT>(dpi));
}

ComPtr<ID2D1DCRenderTarget> createDCRenderTarget(double scale) {
    ComPtr<ID2D1DCRenderTarget> target;
    ID2D1Factory* factory = d2dFactory();
    if (!factory) return target;
    const D2D1_RENDER_TARGET_PROPERTIES properties =
        D2D1::RenderTargetProperties(D2D1_RENDER_TARGET_TYPE_DEFAULT,
                                     D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_IGNORE),
                                     static_cast<FLOAT>(96.0 * scale), static_cast<FLOAT>(96.0 * scale));
    if (FAILED(factory->CreateDCRenderTarget(&properties, target.put()))) target.reset();
    return target;
}

std::unique_ptr<Frame> Frame::create(IPlatformFrameCallback* callback, const CRect& size, HWND parent) {
    if (!parent || !IsWindow(parent) || !d2dFactory()) return nullptr;
    std::unique_ptr<Frame> f(new Frame);
    f->callback = callback;
    f->units = CPoint(size.getWidth(), size.getHeight());
    f->target = createDCRenderTarget(1.0);
    f->targetId = newRenderTargetId();
    if (!f->target) return nullptr;
    const wchar_t* className = acquireWindowClass(false, windowProc);
    if (!className) return nullptr;
    const int w = std::max(1, static_cast<int>(std::floor(f->units.x)));
    const int h = std::max(1, static_cast<int>(std::floor(f->units.y)));
    // The window's messages reach the frame from its first one on.
    CreateWindowExW(0, className, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0, 0, w, h,
                    parent, nullptr, moduleInstance(), f.get());
    if (!f->hwnd) {
        releaseWindowClass(false);
        return nullptr;
    }
    openFrames().push_back(f.get());
    return f;
}

Frame::~Frame() {
    *alive = false;
    auto& frames = openFrames();
    frames.erase(std::remove(frames.begin(), frames.end(), this), frames.end());
    if (popup) popup->getCallback()->popupKeyDown(VirtualKey::kEscape);
    // The host may have destroyed its window, and ours with it, already
    // (WM_NCDESTROY then let the window go).
    if (hwnd) DestroyWindow(hwnd);
}

void Frame::invalidRect(const CRect& rect) {
    if (!hwnd) return;
    RECT r{static_cast<LONG>(std::floor(rect.left * scale)), static_cast<LONG>(std::floor(rect.top * scale)),
           static_cast<LONG>(std::ceil(rect.right * scale)),
           static_cast<LONG>(std::ceil(rect.bottom * scale))};
    InvalidateRect(hwnd, &r, FALSE);
}

void Frame::setScaleFactor(double factor) {
    if (!(factor >= 1.0)) factor = 1.0;
    if (factor > 4.0) factor = 4.0;
    if (factor == scale) return;
    scale = factor;
    target = createDCRenderTarget(scale);
    targetId = newRenderTargetId();
    // The window's whole device pixels: the frame's size times the scale.
    if (hwnd) {
        SetWindowPos(hwnd, nullptr, 0, 0, std::max(1, static_cast<int>(std::floor(units.x * scale))),
                     std::max(1, static_cast<int>(std::floor(units.y * scale))),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        InvalidateRect(hwnd, nullptr, FALSE);
    }
}

std::unique_ptr<IPlatformPopup> Frame::openPopup(const CRect& anchor, const CPoint& size,
                                                 IPlatformPopupCallback* popupCallback) {
    if (popup || !hwnd) return nullptr;
    // Screen positions are device pixels: the anchor and the size are scaled.
    POINT corner{static_cast<LONG>(std::floor(anchor.left * scale)),
                 static_cast<LONG>(std::floor(anchor.top * scale))};
    ClientToScreen(hwnd, &corner);
    const int w = static_cast<int>(std::ceil(size.x * scale)),
              h = static_cast<int>(std::ceil(size.y * scale));
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &monitor)) area = monitor.rcWork;
    const int x = std::max<int>(area.left, std::min<int>(corner.x, area.right - w));
    int y = corner.y + static_cast<int>(std::ceil(anchor.getHeight() * scale));
    if (y + h > area.bottom) y = corner.y - h;
    auto p = std::make_unique<Popup>(*this, GetAncestor(hwnd, GA_ROOT), x, std::max<int>(area.top, y),
                                     CPoint(w, h), popupCallback, scale);
    if (!p->isOpen()) return nullptr;
    popup = p.get();
    return p;
}

void Frame::requestFocus() {
    if (hwnd) SetFocus(hwnd);
}

void Frame::popupClosed(Popup* p) {
    if (popup == p) popup = nullptr;
}

void Frame::invalidateAll() {
    for (Frame* f : std::vector<Frame*>(openFrames())) {
        auto& frames = openFrames();
        if (std::find(frames.begin(), frames.end(), f) == frames.end()) continue;
        f->callback->platformInvalidateDirtyViews();
    }
}

CPoint Frame::unitsAt(LPARAM lParam) const {
    return CPoint(GET_X_LPARAM(lParam) / scale, GET_Y_LPARAM(lParam) / scale);
}

void Frame::paint() {
    // Views made dirty since the last paint are drawn in this one.
    callback->platformInvalidateDirtyViews();
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    RECT client;
    GetClientRect(hwnd, &client);
    if (hdc && target && !IsRectEmpty(&ps.rcPaint)) {
        const bool kept = paintThrough(
            target.get(), targetId, scale, hdc, client, ps.rcPaint,
            [this](CDrawContext* context, const CRect& r) { callback->platformDrawRect(context, r); });
        if (!kept) {
            target = createDCRenderTarget(scale);
            targetId = newRenderTargetId();
            InvalidateRect(hwnd, nullptr, FALSE);
        }
    }
    EndPaint(hwnd, &ps);
}

void Frame::keyDown(WPARAM key) {
    if (popup) {
        const VirtualKey k = popupKey(key);
        if (k != VirtualKey::kNone) popup->getCallback()->popupKeyDown(k);
        return;
    }
    if (!keyboard) return;
    KeyEvent event;
    event.modifiers = modifiers();
    event.key = editKey(key);
    // Letters and digits with Ctrl (and without AltGr, which Windows reports
    // as Ctrl and Alt) type no character; they reach the views as shortcuts.
    if (event.key == EditKey::kNone && (event.modifiers & kControl) && !(event.modifiers & kAlt)) {
        if (key >= 'A' && key <= 'Z') event.character = static_cast<char32_t>(key - 'A' + 'a');
        if (key >= '0' && key <= '9') event.character = static_cast<char32_t>(key);
    }
    if (event.key != EditKey::kNone || event.character != 0) keyboard->platformOnKeyDown(event);
}

void Frame::character(WPARAM unit) {
    if (popup || !keyboard) return;
    const auto u = static_cast<wchar_t>(unit);
    if (u >= 0xd800 && u < 0xdc00) {
        highSurrogate = u;
        return;
    }
    char32_t c = u;
    if (u >= 0xdc00 && u < 0xe000) {
        if (!highSurrogate) return;
        c = 0x10000 + ((static_cast<char32_t>(highSurrogate) - 0xd800) << 10) + (u - 0xdc00);
    }
    highSurrogate = 0;
    // Control characters come with the keys that make them (Return, Tab,
    // Backspace, Escape, Ctrl with a letter), which keyDown has handled.
    if (c < 0x20 || c == 0x7f) return;
    KeyEvent event;
    event.character = c;
    event.modifiers = modifiers() & ~(kControl | kAlt);
    keyboard->platformOnKeyDown(event);
}

double Frame::getDisplayScale() const { return hwnd ? windowScale(hwnd) : systemDisplayScale(); }

void Frame::dpiChanged() {
    // The scale follows the screen only when the host gives none; the
    // editor decides, through the frame's callback.
    callback->platformOnDisplayScaleChanged(windowScale(hwnd));
}

LRESULT CALLBACK Frame::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* frame = reinterpret_cast<Frame*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!frame || (frame->hwnd && frame->hwnd != hwnd)) return DefWindowProcW(hwnd, message, wParam, lParam);
    if (!frame->hwnd) frame->hwnd = hwnd;
    return frame->handle(message, wParam, lParam);
}

LRESULT Frame::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    const auto token = alive;
    switch (message) {
        case WM_PAINT:
            paint();
            return 0;
        case WM_ERASEBKGND:
            return 1;  // painting covers everything
        case WM_LBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_XBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_MBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
        case WM_XBUTTONDBLCLK: {
            bool second = false;
            const int32_t bit = buttonOf(message, wParam, second);
            // A click gives the editor the keyboard, as clicking any window does,
            // and the mouse stays ours until the last button is up.
            if (GetFocus() != hwnd) SetFocus(hwnd);
            SetCapture(hwnd);
            CPoint where = unitsAt(lParam);
            callback->platformOnMouseDown(
                where, CButtonState(bit | mouseModifiers(wParam) | (second ? kDoubleClick : 0)));
            break;
        }
        case WM_LBUTTONUP:
        case WM_MBUTTONUP:
        case WM_RBUTTONUP:
        case WM_XBUTTONUP: {
            bool second = false;
            const int32_t bit = buttonOf(message, wParam, second);
            if ((heldButtons(wParam) & (kLButton | kMButton | kRButton | kButton4 | kButton5)) == 0 &&
                GetCapture() == hwnd)
                ReleaseCapture();
            CPoint where = unitsAt(lParam);
            callback->platformOnMouseUp(where, CButtonState(bit | mouseModifiers(wParam)));
            break;
        }
        case WM_MOUSEMOVE: {
            CPoint where = unitsAt(lParam);
            callback->platformOnMouseMoved(where, CButtonState(heldButtons(wParam) | mouseModifiers(wParam)));
            break;
        }
        case WM_MOUSEWHEEL: {
            // Wheel positions are on the screen.
            POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            ScreenToClient(hwnd, &p);
            const float notches = static_cast<float>(GET_WHEEL_DELTA_WPARAM(wParam)) / WHEEL_DELTA;
            callback->platformOnMouseWheel(CPoint(p.x / scale, p.y / scale), notches,
                                           CButtonState(heldButtons(GET_KEYSTATE_WPARAM(wParam)) |
                                                        mouseModifiers(GET_KEYSTATE_WPARAM(wParam))));
            break;
        }
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            keyDown(wParam);
            break;
        case WM_CHAR:
        case WM_SYSCHAR:
            character(wParam);
            break;
        case WM_GETDLGCODE:
            // Every key comes here, Tab, Return and the arrows included.
            return DLGC_WANTALLKEYS | DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_WANTTAB;
        case WM_SETFOCUS:
            focused = true;
            return 0;
        case WM_KILLFOCUS:
            focused = false;
            return 0;
        case WM_DPICHANGED_AFTERPARENT:
            dpiChanged();
            return 0;
        case WM_NCDESTROY: {
            // Closing, or the host destroyed our window with its own: the
            // frame lives on without one.
            HWND gone = hwnd;
            SetWindowLongPtrW(gone, GWLP_USERDATA, 0);
            hwnd = nullptr;
            releaseWindowClass(false);
            return DefWindowProcW(gone, message, wParam, lParam);
        }
        default:
            return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    // What the event changed is shown at the next paint.
    if (*token && hwnd) callback->platformInvalidateDirtyViews();
    return 0;
}

}  // namespace Win32
}  // namespace VSTGUI
