#pragma once
// The xcb window of an open frame: a child of the host's window, painted from
// a back buffer over the dirty region, with its connection's descriptor on the
// host's run loop. Also serves the frame's pop-up windows.

#include <xcb/xcb.h>

#include <functional>
#include <memory>
#include <vector>

#include "vstgui/ckeyboard.h"
#include "vstgui/iplatform.h"
#include "vstgui/platform/x11/x11runloop.h"

typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo_region cairo_region_t;
typedef struct _cairo_device cairo_device_t;
typedef struct _XCBKeySymbols xcb_key_symbols_t;

namespace VSTGUI {

class CDrawContext;

namespace X11 {

class Popup;

/// The desktop's scale from the X server's resources: Xft.dpi over 96, the
/// setting desktops write for high-resolution screens; 1 without it or
/// without a display.
double displayScaleFromResources();

/// A window of our own with a back buffer and the regions still to draw and
/// to show. Views draw in their own units; the window has `scale` device
/// pixels per unit (1 on ordinary screens, 2 on high-resolution ones).
struct BufferedWindow {
    xcb_window_t window = 0;
    CPoint size;         ///< device pixels
    double scale = 1.0;  ///< device pixels per unit
    cairo_surface_t* backBuffer = nullptr;
    cairo_surface_t* windowSurface = nullptr;
    cairo_region_t* dirty = nullptr;  ///< to be drawn into the back buffer (device pixels)
    cairo_region_t* shown = nullptr;  ///< to be copied to the window (device pixels)

    bool create(xcb_connection_t* conn, xcb_visualtype_t* visual, const CPoint& devicePixels,
                double unitScale = 1.0);
    /// New surfaces for a new size or scale; everything is drawn again.
    bool resize(xcb_connection_t* conn, xcb_visualtype_t* visual, const CPoint& devicePixels,
                double unitScale);
    void destroy(xcb_connection_t* conn);
    /// Marks an area given in units for drawing.
    void invalidRect(const CRect& rect);
    void expose(int x, int y, int w, int h);
    /// Draws the dirty region into the back buffer with `draw(context, updateRect)`.
    void drawDirty(const std::function<void(CDrawContext*, const CRect&)>& draw);
    /// Copies what changed from the back buffer to the window.
    void show();
};

class Frame : public IPlatformFrame, public IPlatformKeyboard, private IEventHandler {
public:
    /// Opens the window in `parent`; null when the display or the run loop is unavailable.
    static std::unique_ptr<Frame> create(IPlatformFrameCallback* callback, const CRect& size,
                                         xcb_window_t parent, const SharedPointer<IRunLoop>& runLoop);
    ~Frame() override;

    void invalidRect(const CRect& rect) override;
    std::unique_ptr<IPlatformPopup> openPopup(const CRect& anchor, const CPoint& size,
                                              IPlatformPopupCallback* callback) override;

    /// Paints every open frame; called after each timer tick.
    static void paintAll();
    /// Device pixels per unit: the window grows with it, views keep their units.
    void setScaleFactor(double factor) override;
    double getScaleFactor() const override { return scale; }

    xcb_connection_t* connection() const { return conn; }
    /// The frame's own window, a child of the parent it was opened in.
    xcb_window_t windowId() const { return view.window; }
    void popupClosed(Popup* p);

    /// The window that embeds the frame, once the embedder has said so
    /// (XEmbed's embedded-notify); 0 before.
    xcb_window_t embedderWindow() const { return embedder; }
    /// True while the embedder has given the frame the keyboard focus.
    bool hasFocus() const override { return focused; }
    /// Asks the embedder for the keyboard focus (XEmbed's request-focus);
    /// without an embedder, takes the X input focus directly.
    void requestFocus() override;
    /// Key presses reaching the frame's window (or forwarded to it by the
    /// embedder) go to `callback`, unless a pop-up is open.
    void setKeyboardCallback(IPlatformKeyboardCallback* keys) override { keyboard = keys; }

private:
    Frame() = default;
    void onEvent() override;
    void handleEvent(xcb_generic_event_t* event);
    void handleXEmbed(const xcb_client_message_event_t& message);
    void handleKeyPress(const xcb_key_press_event_t& e);
    /// kDoubleClick when this press is the second of a double-click.
    int32_t doubleClick(const xcb_button_press_event_t& e);
    void paint();
    void sync();

    IPlatformFrameCallback* callback = nullptr;
    SharedPointer<IRunLoop> runLoop;
    xcb_connection_t* conn = nullptr;
    xcb_screen_t* screen = nullptr;
    xcb_visualtype_t* visual = nullptr;
    xcb_key_symbols_t* keySymbols = nullptr;
    cairo_device_t* device = nullptr;  ///< cairo's state for the connection
    BufferedWindow view;
    CPoint units;        ///< the frame's size in units
    double scale = 1.0;  ///< device pixels per unit
    Popup* popup = nullptr;
    bool registered = false;
    xcb_atom_t xembedAtom = XCB_NONE;
    xcb_window_t embedder = 0;
    bool focused = false;
    IPlatformKeyboardCallback* keyboard = nullptr;
    /// The last press of a button, to tell double-clicks (X server time, window pixels).
    struct LastPress {
        xcb_button_t button = 0;
        xcb_timestamp_t time = 0;
        int x = 0, y = 0;
    } lastPress;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

}  // namespace X11
}  // namespace VSTGUI
