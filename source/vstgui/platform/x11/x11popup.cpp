/*
 * Shows a pop-up as a window on the root that grabs the pointer and keyboard, using the owning
 * frame's connection and event loop: the frame routes input to its callback, calls paint and
 * flushes.
 */
#include "vstgui/platform/x11/x11popup.h"

#include <cstdlib>

namespace VSTGUI {
namespace X11 {

// Override-redirect keeps the window manager from decorating or moving the window, and lets it be
// mapped at once. Position and size are in device pixels.
Popup::Popup(Frame& frame, xcb_visualtype_t* visual, xcb_window_t root, int x, int y, const CPoint& size,
             IPlatformPopupCallback* callback, double scale)
    : frame(frame), callback(callback), origin(x, y) {
    xcb_connection_t* conn = frame.connection();
    window.window = xcb_generate_id(conn);
    const uint32_t mask = XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK;
    const uint32_t values[] = {1, XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS |
                                      XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION |
                                      XCB_EVENT_MASK_KEY_PRESS};
    xcb_create_window(conn, XCB_COPY_FROM_PARENT, window.window, root, static_cast<int16_t>(x),
                      static_cast<int16_t>(y), static_cast<uint16_t>(size.x), static_cast<uint16_t>(size.y),
                      0, XCB_WINDOW_CLASS_INPUT_OUTPUT, visual->visual_id, mask, values);
    if (!window.create(conn, visual, size, scale)) return;
    // Mapping must come before the grabs, which the server refuses for a window that is not
    // viewable.
    xcb_map_window(conn, window.window);
    // invalidRect takes units, so the pixel size is divided back: 300 pixels at scale 2 are 150
    // units.
    window.invalidRect(CRect(0, 0, size.x / scale, size.y / scale));

    // With the grabs, every click and key comes here, so a click outside is seen too.
    const uint16_t pointerEvents =
        XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION;
    auto pointer =
        xcb_grab_pointer_reply(conn,
                               xcb_grab_pointer(conn, 0, window.window, pointerEvents, XCB_GRAB_MODE_ASYNC,
                                                XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
                               nullptr);
    const bool pointerGrabbed = pointer && pointer->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(pointer);
    auto keyboard = xcb_grab_keyboard_reply(
        conn,
        xcb_grab_keyboard(conn, 0, window.window, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
        nullptr);
    const bool keyboardGrabbed = keyboard && keyboard->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(keyboard);
    // Either grab fails if another client holds it. openPopup then discards the pop-up, and the
    // destructor releases the grab that did succeed.
    open = pointerGrabbed && keyboardGrabbed;
}

// The frame must outlive the pop-up, whose requests go over its connection. Without the flush, the
// ungrabs could wait in xcb's buffer while input stays captured.
Popup::~Popup() {
    xcb_connection_t* conn = frame.connection();
    xcb_ungrab_pointer(conn, XCB_CURRENT_TIME);
    xcb_ungrab_keyboard(conn, XCB_CURRENT_TIME);
    window.destroy(conn);
    xcb_flush(conn);
    frame.popupClosed(this);
}

void Popup::paint() {
    window.drawDirty([this](CDrawContext* context, const CRect& r) { callback->popupDraw(context, r); });
    window.show();
}

}  // namespace X11
}  // namespace VSTGUI
