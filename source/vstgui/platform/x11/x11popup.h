#pragma once
// A pop-up: an override-redirect window on the frame's connection that holds
// the pointer and keyboard grabs while it is open.

#include "vstgui/platform/x11/x11frame.h"

namespace VSTGUI {
namespace X11 {

class Popup : public IPlatformPopup {
public:
    /// Maps the window at (x, y) on the screen, `size` device pixels large
    /// with `scale` device pixels per unit, and grabs pointer and keyboard;
    /// `isOpen()` is false when that failed.
    Popup(Frame& frame, xcb_visualtype_t* visual, xcb_window_t root, int x, int y, const CPoint& size,
          IPlatformPopupCallback* callback, double scale = 1.0);
    ~Popup() override;

    bool isOpen() const { return open; }
    void invalidRect(const CRect& rect) override { window.invalidRect(rect); }
    xcb_window_t windowId() const { return window.window; }
    IPlatformPopupCallback* getCallback() const { return callback; }
    /// A pointer position on the screen in pop-up coordinates (units).
    CPoint fromRoot(int rootX, int rootY) const {
        return CPoint((rootX - origin.x) / window.scale, (rootY - origin.y) / window.scale);
    }
    void expose(int x, int y, int w, int h) { window.expose(x, y, w, h); }
    void paint();

private:
    Frame& frame;
    IPlatformPopupCallback* callback;
    BufferedWindow window;
    CPoint origin;  ///< top-left corner on the screen
    bool open = false;
};

}  // namespace X11
}  // namespace VSTGUI
