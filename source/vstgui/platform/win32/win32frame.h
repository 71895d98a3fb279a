#pragma once
// The Win32 window of an open frame: a child of the host's window, painted
// by Direct2D through a render target bound to the window's paint DC (drawn
// off screen, then shown at once), with the mouse captured while a button is
// held, the wheel, the keyboard and the display scale. Also opens the
// frame's pop-up windows.

#include <memory>

#include "vstgui/ckeyboard.h"
#include "vstgui/iplatform.h"
#include "vstgui/platform/win32/d2dsupport.h"

namespace VSTGUI {
namespace Win32 {

class Popup;

/// Device pixels per unit the system asks for: its resolution over 96 dots
/// per inch (1 to 4).
double systemDisplayScale();

/// A render target for painting a window through its paint DC, opaque, at
/// `scale` device pixels per unit; null when Direct2D is missing.
ComPtr<ID2D1DCRenderTarget> createDCRenderTarget(double scale);

/// Draws with `draw(context, updateRect)` into `hdc` (the DC of a window of
/// `client` pixels, being painted over `paintRect`), through `target`.
/// False when the target must be made anew (the device was lost).
template <typename Draw>
bool paintThrough(ID2D1DCRenderTarget* target, uint64_t targetId, double scale, HDC hdc, const RECT& client,
                  const RECT& paintRect, Draw draw);

class Frame : public IPlatformFrame, public IPlatformKeyboard {
public:
    /// Opens the window in `parent`; null when it cannot.
    static std::unique_ptr<Frame> create(IPlatformFrameCallback* callback, const CRect& size, HWND parent);
    ~Frame() override;

    void invalidRect(const CRect& rect) override;
    std::unique_ptr<IPlatformPopup> openPopup(const CRect& anchor, const CPoint& size,
                                              IPlatformPopupCallback* callback) override;
    /// Device pixels per unit: the window grows with it, views keep their units.
    void setScaleFactor(double factor) override;
    double getScaleFactor() const override { return scale; }
    /// The resolution of the window's screen (Windows 10 and later), else the system's.
    double getDisplayScale() const override;

    void setKeyboardCallback(IPlatformKeyboardCallback* keys) override { keyboard = keys; }
    /// Takes the keyboard focus for the frame's window.
    void requestFocus() override;
    bool hasFocus() const override { return focused; }

    HWND window() const { return hwnd; }
    void popupClosed(Popup* p);
    /// Turns the views marked dirty into invalid areas of every open frame;
    /// called after each timer tick.
    static void invalidateAll();

private:
    Frame() = default;
    static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    void paint();
    CPoint unitsAt(LPARAM lParam) const;
    void keyDown(WPARAM key);
    void character(WPARAM unit);
    void dpiChanged();

    IPlatformFrameCallback* callback = nullptr;
    HWND hwnd = nullptr;
    CPoint units;        ///< the frame's size in units
    double scale = 1.0;  ///< device pixels per unit
    ComPtr<ID2D1DCRenderTarget> target;
    uint64_t targetId = 0;
    Popup* popup = nullptr;
    bool focused = false;
    IPlatformKeyboardCallback* keyboard = nullptr;
    wchar_t highSurrogate = 0;  ///< the first half of a character typed in two
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

}  // namespace Win32
}  // namespace VSTGUI

#include "vstgui/platform/win32/d2ddrawcontext.h"

namespace VSTGUI {
namespace Win32 {

template <typename Draw>
bool paintThrough(ID2D1DCRenderTarget* target, uint64_t targetId, double scale, HDC hdc, const RECT& client,
                  const RECT& paintRect, Draw draw) {
    if (FAILED(target->BindDC(hdc, &client))) return true;
    target->BeginDraw();
    {
        const CRect surface(0, 0, (client.right - client.left) / scale, (client.bottom - client.top) / scale);
        D2DDrawContext context(target, targetId, surface, scale);
        draw(&context, CRect(paintRect.left / scale, paintRect.top / scale, paintRect.right / scale,
                             paintRect.bottom / scale));
    }
    return target->EndDraw() != static_cast<HRESULT>(D2DERR_RECREATE_TARGET);
}

}  // namespace Win32
}  // namespace VSTGUI
