#pragma once
// A pop-up: a top-most window beside the frame that holds the mouse capture
// while it is open, so a click anywhere reaches it; the frame hands it the
// keys.

#include "vstgui/platform/win32/win32frame.h"

namespace VSTGUI {
namespace Win32 {

class Popup : public IPlatformPopup {
public:
    /// Shows the window at (x, y) on the screen, `size` device pixels large
    /// with `scale` device pixels per unit, owned by `owner`, and captures the
    /// mouse; `isOpen()` is false when that failed.
    Popup(Frame& frame, HWND owner, int x, int y, const CPoint& size, IPlatformPopupCallback* callback,
          double scale);
    ~Popup() override;

    bool isOpen() const { return hwnd != nullptr; }
    void invalidRect(const CRect& rect) override;
    IPlatformPopupCallback* getCallback() const { return callback; }
    HWND window() const { return hwnd; }

private:
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);

    Frame& frame;
    IPlatformPopupCallback* callback;
    HWND hwnd = nullptr;
    double scale;
    ComPtr<ID2D1DCRenderTarget> target;
    uint64_t targetId = 0;
    bool closing = false;
};

/// The name of the window class of the backend's frames or pop-ups,
/// registered for this module when the first window is about to be made
/// (null when that failed); each acquire is matched by a release when the
/// window has gone, and the last release unregisters the class.
const wchar_t* acquireWindowClass(bool popup, WNDPROC proc);
void releaseWindowClass(bool popup);

}  // namespace Win32
}  // namespace VSTGUI
