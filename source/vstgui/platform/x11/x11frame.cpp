/*
 * Opens a child window inside the host's window over its own X connection and turns what arrives
 * there into callbacks and painting. Frame::create connects, builds the window and registers the
 * connection's descriptor with the host's run loop, after which the run loop or paintAll drives
 * onEvent. That empties the event queue through handleEvent, then paint draws the dirty region
 * into the back buffer and copies it to the window. Views work in units while the server works in
 * device pixels, with scale between them. While a pop-up is open, it takes the mouse and key input
 * in place of the frame's callbacks.
 */
#include "vstgui/platform/x11/x11frame.h"

#include <cairo.h>
#include <xcb/xcb_keysyms.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "vstgui/platform/x11/x11popup.h"

namespace VSTGUI {
namespace X11 {

namespace {

// Frames open on this thread, for painting after timer ticks. Never
// destroyed, so that a frame closed during the process's exit can still
// leave the list.
std::vector<Frame*>& openFrames() {
    static auto* frames = new std::vector<Frame*>;
    return *frames;
}

// The result points into the connection's setup data, so it stays valid just as long as that
// connection is open. Null means that the screen does not offer the visual.
xcb_visualtype_t* findVisual(xcb_screen_t* screen, xcb_visualid_t id) {
    for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d)) {
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
            if (v.data->visual_id == id) return v.data;
    }
    return nullptr;
}

// The Shift and Control bits are fixed by X. Mod1 and Mod4 are Alt and Super by the usual keyboard
// mapping.
int32_t modifiers(uint16_t state) {
    int32_t m = 0;
    if (state & XCB_MOD_MASK_SHIFT) m |= kShift;
    if (state & XCB_MOD_MASK_CONTROL) m |= kControl;
    if (state & XCB_MOD_MASK_1) m |= kAlt;
    if (state & XCB_MOD_MASK_4) m |= kApple;
    return m;
}

// The state of an X event describes the moment before it, so a press does not yet show its own
// button here. That is why the press and release handlers take their button from buttonBit
// instead.
int32_t heldButtons(uint16_t state) {
    int32_t b = 0;
    if (state & XCB_BUTTON_MASK_1) b |= kLButton;
    if (state & XCB_BUTTON_MASK_2) b |= kMButton;
    if (state & XCB_BUTTON_MASK_3) b |= kRButton;
    return b;
}

// X reports wheel steps as buttons 4 to 7, so the extra mouse buttons start at 8. A result of 0
// means there is nothing to report, and the callers then skip their callback.
int32_t buttonBit(xcb_button_t button) {
    switch (button) {
        case 1:
            return kLButton;
        case 2:
            return kMButton;
        case 3:
            return kRButton;
        case 8:
            return kButton4;
        case 9:
            return kButton5;
        default:
            return 0;
    }
}

// Creates the atom if no client has named it yet, and waits for the server's answer on each call.
// XCB_NONE means that the request failed; requestFocus tests for it.
xcb_atom_t internAtom(xcb_connection_t* conn, const char* name) {
    auto reply = xcb_intern_atom_reply(
        conn, xcb_intern_atom(conn, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    return atom;
}

// The XEmbed protocol's messages and flags (version 0).
enum XEmbedMessage : uint32_t {
    kXEmbedEmbeddedNotify = 0,
    kXEmbedWindowActivate = 1,
    kXEmbedWindowDeactivate = 2,
    // This message goes from the client to the embedder; the frame sends it in requestFocus, and
    // handleXEmbed has no case for it.
    kXEmbedRequestFocus = 3,
    kXEmbedFocusIn = 4,
    kXEmbedFocusOut = 5,
};
constexpr uint32_t kXEmbedVersion = 0;
// A flag in the _XEMBED_INFO property by which the client asks its embedder to show it.
constexpr uint32_t kXEmbedMapped = 1;

// Translates keys for an open pop-up. The main key and its keypad twin give the same result, and
// handleKeyPress drops keys that come out as kNone.
VirtualKey virtualKey(xcb_keysym_t sym) {
    switch (sym) {
        case 0xff52:
        case 0xff97:
            return VirtualKey::kUp;
        case 0xff54:
        case 0xff99:
            return VirtualKey::kDown;
        case 0xff50:
        case 0xff95:
            return VirtualKey::kHome;
        case 0xff57:
        case 0xff9c:
            return VirtualKey::kEnd;
        case 0xff0d:
        case 0xff8d:
            return VirtualKey::kReturn;
        case 0xff1b:
            return VirtualKey::kEscape;
        default:
            return VirtualKey::kNone;
    }
}

// Keys and their characters: Shift picks a key's second keysym, Caps Lock
// turns letters into capitals, and with Num Lock the keypad types digits.
KeyEvent keyEvent(xcb_key_symbols_t* symbols, const xcb_key_press_event_t& e) {
    KeyEvent k;
    k.modifiers = modifiers(e.state);
    const bool shift = (e.state & XCB_MOD_MASK_SHIFT) != 0;
    const xcb_keysym_t plain = xcb_key_symbols_get_keysym(symbols, e.detail, 0);
    const xcb_keysym_t shifted = xcb_key_symbols_get_keysym(symbols, e.detail, 1);
    xcb_keysym_t sym = plain;
    // The second keysym of a keypad key is its digit, and Num Lock selects it unless Shift
    // reverses the choice. Keypad 7 has 0xff95 (KP_Home) first and 0xffb7 (KP_7) second: Num Lock
    // alone gives the digit, Num Lock with Shift gives Home.
    if ((e.state & XCB_MOD_MASK_2) && xcb_is_keypad_key(shifted)) {
        sym = shift ? plain : shifted;
    } else if (shift && shifted != XCB_NO_SYMBOL) {
        // A key without a second keysym keeps its plain one under Shift, so it still produces
        // something.
        sym = shifted;
    }
    // Editing keys return before any character is worked out, so that a key is reported either as
    // an action or as text.
    switch (sym) {
        case 0xff08:  // BackSpace
            k.key = EditKey::kBackspace;
            return k;
        case 0xffff:  // Delete, KP_Delete
        case 0xff9f:
            k.key = EditKey::kDelete;
            return k;
        case 0xff51:  // Left, KP_Left
        case 0xff96:
            k.key = EditKey::kLeft;
            return k;
        case 0xff53:  // Right, KP_Right
        case 0xff98:
            k.key = EditKey::kRight;
            return k;
        case 0xff52:  // Up, KP_Up
        case 0xff97:
            k.key = EditKey::kUp;
            return k;
        case 0xff54:  // Down, KP_Down
        case 0xff99:
            k.key = EditKey::kDown;
            return k;
        case 0xff50:  // Home, KP_Home
        case 0xff95:
            k.key = EditKey::kHome;
            return k;
        case 0xff57:  // End, KP_End
        case 0xff9c:
            k.key = EditKey::kEnd;
            return k;
        case 0xff0d:  // Return, KP_Enter
        case 0xff8d:
            k.key = EditKey::kReturn;
            return k;
        case 0xff1b:  // Escape
            k.key = EditKey::kEscape;
            return k;
        // Shift with Tab usually yields ISO_Left_Tab. Both become kTab, and the Shift bit in the
        // modifiers tells them apart.
        case 0xff09:  // Tab, ISO_Left_Tab
        case 0xfe20:
            k.key = EditKey::kTab;
            return k;
        default:
            break;
    }
    if ((sym >= 0x20 && sym <= 0x7e) || (sym >= 0xa0 && sym <= 0xff)) {
        k.character = static_cast<char32_t>(sym);  // Latin-1 keysyms are their code points
        const bool caps = (e.state & XCB_MOD_MASK_LOCK) != 0;
        // ASCII upper and lower case differ in bit 0x20. Caps Lock alone turns 'a' (0x61) into 'A'
        // (0x41), and with Shift the 'A' picked above goes back to 'a'. Accented Latin-1 letters
        // fall outside both ranges and keep the keysym chosen by Shift.
        if (caps && ((sym >= 'a' && sym <= 'z') || (sym >= 'A' && sym <= 'Z')))
            k.character = static_cast<char32_t>(shift ? (sym | 0x20) : (sym & ~0x20u));
    } else if (sym >= 0x01000100 && sym <= 0x0110ffff) {
        // These keysyms carry the code point above an offset of 0x01000000: 0x010020ac gives
        // 0x20ac, the euro sign.
        k.character = static_cast<char32_t>(sym - 0x01000000);  // Unicode keysyms
    } else if (sym >= 0xffb0 && sym <= 0xffb9) {
        k.character = static_cast<char32_t>('0' + (sym - 0xffb0));  // KP_0 to KP_9
    } else {
        // A keysym that matches nothing here, such as Shift pressed by itself, leaves the event
        // with neither key nor character, and handleKeyPress does not report it.
        switch (sym) {
            case 0xffae:  // KP_Decimal
                k.character = '.';
                break;
            case 0xffac:  // KP_Separator
                k.character = ',';
                break;
            case 0xffab:  // KP_Add
                k.character = '+';
                break;
            case 0xffad:  // KP_Subtract
                k.character = '-';
                break;
            case 0xffaa:  // KP_Multiply
                k.character = '*';
                break;
            case 0xffaf:  // KP_Divide
                k.character = '/';
                break;
            case 0xff80:  // KP_Space
                k.character = ' ';
                break;
            case 0xffbd:  // KP_Equal
                k.character = '=';
                break;
            default:
                break;
        }
    }
    return k;
}

// Two presses of a button this close in time and place make a double-click.
constexpr xcb_timestamp_t kDoubleClickTime = 400;  // milliseconds
// Given for scale 1; doubleClick multiplies it by the frame's scale before comparing window
// pixels.
constexpr int kDoubleClickDistance = 4;            // frame pixels

}  // namespace

// Uses a short-lived connection of its own, so it works before any frame exists. The result stays
// within 1 to 4: a setting of 192 gives 192 / 96 = 2, while 72 gives 0.75 and is raised to 1.
double displayScaleFromResources() {
    int screenNumber = 0;
    xcb_connection_t* conn = xcb_connect(nullptr, &screenNumber);
    double scale = 1.0;
    if (!xcb_connection_has_error(conn)) {
        auto it = xcb_setup_roots_iterator(xcb_get_setup(conn));
        for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
        if (it.data) {
            // RESOURCE_MANAGER holds "name:\tvalue" lines, as xrdb loaded them.
            auto reply =
                xcb_get_property_reply(conn,
                                       xcb_get_property(conn, 0, it.data->root, XCB_ATOM_RESOURCE_MANAGER,
                                                        XCB_ATOM_STRING, 0, 1 << 16),
                                       nullptr);
            if (reply) {
                // The property's data has no terminating zero, so its length is given. The copy
                // also gives strtod a terminated string to stop in.
                const std::string resources(static_cast<const char*>(xcb_get_property_value(reply)),
                                            static_cast<size_t>(xcb_get_property_value_length(reply)));
                std::free(reply);
                const std::string key = "Xft.dpi:";
                for (size_t at = resources.find(key); at != std::string::npos;
                     at = resources.find(key, at + 1)) {
                    // The key counts only at the start of a line; otherwise a longer resource name
                    // that ends in the same text would match.
                    if (at != 0 && resources[at - 1] != '\n') continue;
                    const double dpi = std::strtod(resources.c_str() + at + key.size(), nullptr);
                    if (dpi > 0.0) scale = dpi / 96.0;
                    break;
                }
            }
        }
    }
    // xcb_connect returns a connection object even when it fails, and that object has to be
    // released too, so this runs on both paths.
    xcb_disconnect(conn);
    return std::clamp(scale, 1.0, 4.0);
}

// Any failure returns null and lets the destructor undo what was done so far, which is why the
// destructor tests registered, conn, device and keySymbols one by one. The caller owns the result;
// the run loop and the list of open frames hold plain pointers to it.
std::unique_ptr<Frame> Frame::create(IPlatformFrameCallback* callback, const CRect& size, xcb_window_t parent,
                                     const SharedPointer<IRunLoop>& runLoop) {
    if (!runLoop || !parent) return nullptr;
    std::unique_ptr<Frame> f(new Frame);
    f->callback = callback;
    f->runLoop = runLoop;
    int screenNumber = 0;
    f->conn = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(f->conn)) return nullptr;
    auto it = xcb_setup_roots_iterator(xcb_get_setup(f->conn));
    for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
    f->screen = it.data;
    f->visual = f->screen ? findVisual(f->screen, f->screen->root_visual) : nullptr;
    if (!f->visual) return nullptr;
    f->keySymbols = xcb_key_symbols_alloc(f->conn);

    // The host window's size is the frame's, in whole pixels.
    const CPoint pixels(std::max(1.0, std::floor(size.getWidth())),
                        std::max(1.0, std::floor(size.getHeight())));
    f->view.window = xcb_generate_id(f->conn);
    // The window has the screen's own visual, whatever the parent's (a GTK 3
    // parent may have a 32-bit one): its border and colormap must then be
    // given rather than copied from the parent, which the server refuses.
    const uint32_t mask = XCB_CW_BORDER_PIXEL | XCB_CW_EVENT_MASK | XCB_CW_COLORMAP;
    // The server reads these values in the order of the mask's bits, lowest first: border pixel,
    // event mask, colormap. A new attribute must be inserted at its bit's place, not simply
    // appended.
    const uint32_t values[] = {0,
                               XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS |
                                   XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION |
                                   XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                                   XCB_EVENT_MASK_FOCUS_CHANGE,
                               f->screen->default_colormap};
    // The checked request waits for the server's verdict, so a parent that does not exist fails
    // here instead of turning up later as an error event.
    auto cookie =
        xcb_create_window_checked(f->conn, f->screen->root_depth, f->view.window, parent, 0, 0,
                                  static_cast<uint16_t>(pixels.x), static_cast<uint16_t>(pixels.y), 0,
                                  XCB_WINDOW_CLASS_INPUT_OUTPUT, f->screen->root_visual, mask, values);
    if (xcb_generic_error_t* error = xcb_request_check(f->conn, cookie)) {
        std::free(error);
        // The id names no window on the server, so it is cleared before the destructor passes the
        // view to destroy.
        f->view.window = 0;
        return nullptr;
    }
    // An embedded client under the XEmbed protocol: hosts that embed with it
    // read this property (protocol version, mapped) before they show us.
    const xcb_atom_t infoAtom = internAtom(f->conn, "_XEMBED_INFO");
    f->xembedAtom = internAtom(f->conn, "_XEMBED");
    const uint32_t info[2] = {kXEmbedVersion, kXEmbedMapped};
    xcb_change_property(f->conn, XCB_PROP_MODE_REPLACE, f->view.window, infoAtom, infoAtom, 32, 2, info);
    // The unrounded size is kept so that setScaleFactor starts from it each time. A width of 300.5
    // opens as 300 pixels but becomes 601 at scale 2, not 600, and rounding does not add up over
    // several changes.
    f->units = CPoint(size.getWidth(), size.getHeight());
    if (!f->view.create(f->conn, f->visual, pixels)) return nullptr;
    // cairo_surface_get_device gives no reference of its own. Taking one keeps the device usable
    // after the window's surfaces are replaced or destroyed, up to the destructor.
    f->device = cairo_device_reference(cairo_surface_get_device(f->view.windowSurface));
    xcb_map_window(f->conn, f->view.window);
    f->view.invalidRect(CRect(0, 0, pixels.x, pixels.y));
    xcb_flush(f->conn);

    // Registration and the entry in the list come last, so neither the run loop nor paintAll can
    // reach a frame that is still being built.
    if (!runLoop->registerEventHandler(xcb_get_file_descriptor(f->conn), f.get())) return nullptr;
    f->registered = true;
    openFrames().push_back(f.get());
    return f;
}

// The order matters. Clearing alive first tells an onEvent still running further up the stack to
// stop. The pop-up's callback gets Escape while the connection is still open, since ~Popup sends
// its requests over it. The handler is unregistered before the disconnect closes the descriptor
// that the run loop watches.
Frame::~Frame() {
    *alive = false;
    auto& frames = openFrames();
    frames.erase(std::remove(frames.begin(), frames.end(), this), frames.end());
    if (popup) popup->getCallback()->popupKeyDown(VirtualKey::kEscape);
    if (registered) runLoop->unregisterEventHandler(this);
    if (conn) {
        view.destroy(conn);
        // cairo keeps per-connection state keyed by the connection's address;
        // it must go before the connection does, or a later connection at
        // the same address would inherit it.
        if (device) {
            cairo_device_finish(device);
            cairo_device_destroy(device);
        }
        if (keySymbols) xcb_key_symbols_free(keySymbols);
        xcb_flush(conn);
        xcb_disconnect(conn);
    }
}

void Frame::invalidRect(const CRect& rect) { view.invalidRect(rect); }

void Frame::setScaleFactor(double factor) {
    // Written as a negated comparison so that NaN, which fails every ordering test, also becomes
    // 1.
    if (!(factor >= 1.0)) factor = 1.0;
    if (factor > 4.0) factor = 4.0;
    if (factor == scale) return;
    scale = factor;
    // The window's whole device pixels: the frame's size times the scale.
    const CPoint pixels(std::max(1.0, std::floor(units.x * scale)),
                        std::max(1.0, std::floor(units.y * scale)));
    const uint32_t values[] = {static_cast<uint32_t>(pixels.x), static_cast<uint32_t>(pixels.y)};
    xcb_configure_window(conn, view.window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
    view.resize(conn, visual, pixels, scale);
    xcb_flush(conn);
}

// One pop-up at a time: a second request returns null. The caller owns the pop-up, while the frame
// keeps a plain pointer that popupClosed clears from the pop-up's destructor.
std::unique_ptr<IPlatformPopup> Frame::openPopup(const CRect& anchor, const CPoint& size,
                                                 IPlatformPopupCallback* popupCallback) {
    if (popup) return nullptr;
    // Screen positions are device pixels: the anchor and the size are scaled.
    auto reply = xcb_translate_coordinates_reply(
        conn,
        xcb_translate_coordinates(conn, view.window, screen->root,
                                  static_cast<int16_t>(std::floor(anchor.left * scale)),
                                  static_cast<int16_t>(std::floor(anchor.top * scale))),
        nullptr);
    if (!reply) return nullptr;
    const int rootLeft = reply->dst_x, rootTop = reply->dst_y;
    std::free(reply);
    const int w = static_cast<int>(std::ceil(size.x * scale)),
              h = static_cast<int>(std::ceil(size.y * scale));
    // Shifted left when it would cross the screen's right edge: with rootLeft 1800, a width of 300
    // and a screen of 1920, x becomes 1620.
    int x = std::min(rootLeft, screen->width_in_pixels - w);
    int y = rootTop + static_cast<int>(std::ceil(anchor.getHeight() * scale));
    // Without room below, the pop-up goes above the anchor. An anchor at 1000 with height 20 puts
    // a pop-up of height 200 at 1020; it would end at 1220 on a screen of 1080, so y becomes 800.
    // The clamps to 0 below keep an oversized pop-up's top left corner on the screen.
    if (y + h > screen->height_in_pixels) y = rootTop - h;
    auto p = std::make_unique<Popup>(*this, visual, screen->root, std::max(0, x), std::max(0, y),
                                     CPoint(w, h), popupCallback, scale);
    // The pointer is not stored yet, so when a failed pop-up is destroyed here, its call to
    // popupClosed changes nothing.
    if (!p->isOpen()) return nullptr;
    popup = p.get();
    return p;
}

// This only asks: focused changes later, when the embedder's message or the server's focus event
// arrives.
void Frame::requestFocus() {
    if (embedder && xembedAtom != XCB_NONE) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = embedder;
        message.type = xembedAtom;
        message.data.data32[0] = XCB_CURRENT_TIME;
        message.data.data32[1] = kXEmbedRequestFocus;
        xcb_send_event(conn, 0, embedder, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    } else {
        xcb_set_input_focus(conn, XCB_INPUT_FOCUS_PARENT, view.window, XCB_CURRENT_TIME);
    }
    xcb_flush(conn);
}

void Frame::handleXEmbed(const xcb_client_message_event_t& message) {
    switch (message.data.data32[1]) {
        case kXEmbedEmbeddedNotify:
            // The message holds a time, the opcode, a detail and two data words; for this opcode
            // the first data word is the embedder's window.
            embedder = message.data.data32[3];
            break;
        case kXEmbedFocusIn:
            focused = true;
            break;
        case kXEmbedFocusOut:
            focused = false;
            break;
        default:  // activation and the rest need nothing of us
            break;
    }
}

void Frame::handleKeyPress(const xcb_key_press_event_t& e) {
    if (!keySymbols) return;
    if (popup) {
        // The first keysym is used whatever the modifiers are, so the keypad arrows move through a
        // pop-up even with Num Lock on.
        const VirtualKey key = virtualKey(xcb_key_symbols_get_keysym(keySymbols, e.detail, 0));
        if (key != VirtualKey::kNone) popup->getCallback()->popupKeyDown(key);
        return;
    }
    if (!keyboard) return;
    const KeyEvent key = keyEvent(keySymbols, e);
    // Modifiers do not suppress the character: Control with C arrives as 'c' with kControl set.
    if (key.key != EditKey::kNone || key.character != 0) keyboard->platformOnKeyDown(key);
}

int32_t Frame::doubleClick(const xcb_button_press_event_t& e) {
    const int distance = static_cast<int>(std::ceil(kDoubleClickDistance * scale));
    // The time difference is unsigned, so it stays right when the server's 32-bit millisecond
    // clock wraps around. An empty LastPress has button 0, which no real press carries, so the
    // first press never counts as a second one.
    const bool second = lastPress.button == e.detail && e.time - lastPress.time <= kDoubleClickTime &&
                        std::abs(e.event_x - lastPress.x) <= distance &&
                        std::abs(e.event_y - lastPress.y) <= distance;
    // A third press starts counting afresh.
    lastPress = second ? LastPress{} : LastPress{e.detail, e.time, e.event_x, e.event_y};
    return second ? kDoubleClick : 0;
}

void Frame::popupClosed(Popup* p) {
    if (popup == p) popup = nullptr;
}

// The reply's content does not matter. The server handles a connection's requests in order, so an
// answer to this one shows that the earlier ones are done, and painting cannot run ahead of the
// server.
void Frame::sync() {
    // A round trip: everything sent so far has been carried out by the server.
    std::free(xcb_get_input_focus_reply(conn, xcb_get_input_focus(conn), nullptr));
}

// Views report their changes first, so that those areas are in the dirty region when drawDirty
// reads it. The wait in sync can pull new events into xcb's queue, which onEvent looks at
// afterwards.
void Frame::paint() {
    callback->platformInvalidateDirtyViews();
    view.drawDirty([this](CDrawContext* context, const CRect& r) { callback->platformDrawRect(context, r); });
    view.show();
    if (popup) popup->paint();
    xcb_flush(conn);
    sync();
}

void Frame::paintAll() {
    // Walks a copy because a callback inside onEvent may open or close frames, and looks each one
    // up in the live list before using it, as an earlier turn may have destroyed it.
    for (Frame* f : std::vector<Frame*>(openFrames())) {
        auto& frames = openFrames();
        if (std::find(frames.begin(), frames.end(), f) == frames.end()) continue;
        f->onEvent();
    }
}

void Frame::onEvent() {
    // A shared copy of the flag outlives the frame. A callback in handleEvent may destroy this
    // object, and after that no member, not even conn, may be touched.
    const auto token = alive;
    // Events read while waiting for a reply sit in xcb's queue without making
    // the descriptor readable again, so the queue is emptied after painting too.
    xcb_generic_event_t* event = xcb_poll_for_event(conn);
    for (;;) {
        // The whole queue is handled before painting, so a burst of exposures or mouse moves costs
        // one paint.
        while (event) {
            handleEvent(event);
            std::free(event);
            if (!*token) return;
            event = xcb_poll_for_event(conn);
        }
        if (xcb_connection_has_error(conn)) return;
        paint();
        // Looks only at events already read into memory; anything still in the socket makes the
        // descriptor readable and brings another call.
        event = xcb_poll_for_queued_event(conn);
        if (!event) return;
    }
}

void Frame::handleEvent(xcb_generic_event_t* event) {
    // The top bit marks events sent by another client with SendEvent. Masking it lets XEmbed
    // messages and key presses forwarded by an embedder reach the same cases as the server's own.
    switch (event->response_type & 0x7f) {
        case XCB_EXPOSE: {
            auto* e = reinterpret_cast<xcb_expose_event_t*>(event);
            if (popup && e->window == popup->windowId()) {
                popup->expose(e->x, e->y, e->width, e->height);
            } else if (e->window == view.window) {
                view.expose(e->x, e->y, e->width, e->height);
            }
            break;
        }
        case XCB_BUTTON_PRESS: {
            auto* e = reinterpret_cast<xcb_button_press_event_t*>(event);
            // Events queued before the pop-up's grab still name the frame's
            // window, so pop-up positions come from screen coordinates.
            if (popup) {
                // Wheel steps and extra buttons are swallowed while a pop-up is open; they reach
                // neither the pop-up nor the views beneath it.
                if (e->detail <= 3)
                    popup->getCallback()->popupMouseDown(popup->fromRoot(e->root_x, e->root_y));
                break;
            }
            if (e->event != view.window) break;
            // Window pixels become units: at scale 2, an event at x 150 is at 75 for the views.
            CPoint where(e->event_x / scale, e->event_y / scale);
            const int32_t mods = modifiers(e->state);
            if (e->detail == 4 || e->detail == 5) {
                // Button 4 is a step up and button 5 a step down. Wheel steps do not pass through
                // doubleClick, so they leave the remembered press alone.
                callback->platformOnMouseWheel(where, e->detail == 4 ? 1.f : -1.f,
                                               CButtonState(heldButtons(e->state) | mods));
            } else if (const int32_t bit = buttonBit(e->detail)) {
                callback->platformOnMouseDown(where, CButtonState(bit | mods | doubleClick(*e)));
            }
            break;
        }
        case XCB_BUTTON_RELEASE: {
            auto* e = reinterpret_cast<xcb_button_release_event_t*>(event);
            if (popup) {
                if (e->detail <= 3) popup->getCallback()->popupMouseUp(popup->fromRoot(e->root_x, e->root_y));
                break;
            }
            if (e->event != view.window) break;
            CPoint where(e->event_x / scale, e->event_y / scale);
            if (const int32_t bit = buttonBit(e->detail))
                callback->platformOnMouseUp(where, CButtonState(bit | modifiers(e->state)));
            break;
        }
        case XCB_MOTION_NOTIFY: {
            auto* e = reinterpret_cast<xcb_motion_notify_event_t*>(event);
            if (popup) {
                popup->getCallback()->popupMouseMoved(popup->fromRoot(e->root_x, e->root_y));
                break;
            }
            if (e->event != view.window) break;
            CPoint where(e->event_x / scale, e->event_y / scale);
            callback->platformOnMouseMoved(where, CButtonState(heldButtons(e->state) | modifiers(e->state)));
            break;
        }
        case XCB_CLIENT_MESSAGE: {
            auto* e = reinterpret_cast<xcb_client_message_event_t*>(event);
            if (e->type == xembedAtom && e->window == view.window && e->format == 32) handleXEmbed(*e);
            break;
        }
        case XCB_FOCUS_IN:
            // Covers focus given by the X server itself; handleXEmbed sets the same flag when an
            // embedder passes the focus on.
            if (reinterpret_cast<xcb_focus_in_event_t*>(event)->event == view.window) focused = true;
            break;
        case XCB_FOCUS_OUT:
            if (reinterpret_cast<xcb_focus_out_event_t*>(event)->event == view.window) focused = false;
            break;
        case XCB_KEY_PRESS:
            handleKeyPress(*reinterpret_cast<xcb_key_press_event_t*>(event));
            break;
        default:
            break;
    }
}

}  // namespace X11
}  // namespace VSTGUI
