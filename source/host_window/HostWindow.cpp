/*
 * Shows a plug-in view inside an X11 window and drives it over one XCB connection. create()
 * connects, makes the window and maps it; attach() sizes it to the view, hands over the window id,
 * then looks for the child that carries _XEMBED_INFO and greets it. runUntil() alternates between
 * a pass of the run loop and handleOwnEvents(), which deals with focus requests, keys and close
 * requests. Injected input and capture() use the same connection, with sync() as the barrier that
 * lets the server catch up. Attaching needs a live window without a view, and the destructor
 * detaches before it disconnects.
 */
#include "host_window/HostWindow.h"

#include <cairo.h>
#include <xcb/composite.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "host/HostCalls.h"

using namespace Steinberg;

namespace vsthost {

namespace {

// Fills the last data word of each message from sendXEmbed(); the embedded-notify message carries
// the protocol version there.
constexpr uint32_t kXEmbedVersion = 0;

// Waits for the server's answer, so each call costs a round trip. The 0 for only_if_exists makes
// the server create a missing name, which leaves 0 as the result of a failed request only.
uint32_t internAtom(xcb_connection_t* conn, const char* name) {
    auto reply = xcb_intern_atom_reply(
        conn, xcb_intern_atom(conn, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const uint32_t atom = reply ? reply->atom : 0;
    std::free(reply);
    return atom;
}

}  // namespace

bool WindowImage::writePNG(const std::string& path) const {
    // An image that capture() could not fill has size 0 and is refused here.
    if (width <= 0 || height <= 0) return false;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    // RGB24 keeps each pixel in a native 32-bit word with the top byte unused, just as `pixels`
    // does, so whole rows can be copied. They go one at a time because Cairo chooses its own
    // stride.
    for (int y = 0; y < height; ++y) {
        std::memcpy(data + y * stride, &pixels[static_cast<size_t>(y) * width],
                    static_cast<size_t>(width) * 4);
    }
    // Cairo has to be told that its memory was written to directly.
    cairo_surface_mark_dirty(s);
    const bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    return ok;
}

std::unique_ptr<HostWindow> HostWindow::create(std::string& error, int width, int height) {
    std::unique_ptr<HostWindow> w(new HostWindow);
    int screenNumber = 0;
    // xcb_connect returns a connection object even when it fails, and that object must be
    // disconnected too; the destructor does it on the early returns.
    w->conn_ = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(w->conn_)) {
        error = "cannot connect to the X display (is DISPLAY set?)";
        return nullptr;
    }
    const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(w->conn_, &xcb_test_id);
    if (!xtest || !xtest->present) {
        error = "the X server has no XTest extension";
        return nullptr;
    }
    auto it = xcb_setup_roots_iterator(xcb_get_setup(w->conn_));
    // With DISPLAY set to ":0.1" the screen number is 1, so the iterator takes one step.
    for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
    xcb_screen_t* screen = it.data;
    w->root_ = screen->root;
    w->keySymbols_ = xcb_key_symbols_alloc(w->conn_);
    w->width_ = width;
    w->height_ = height;
    w->window_ = xcb_generate_id(w->conn_);
    // Key presses that reach this window while it has the focus are handed on
    // to the embedded view, as XEmbed embedders do.
    const uint32_t values[] = {screen->black_pixel, XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                                                        XCB_EVENT_MASK_KEY_PRESS |
                                                        XCB_EVENT_MASK_KEY_RELEASE};
    // The values have to stand in the order of their mask bits: back pixel (bit 1) before event
    // mask (bit 11).
    xcb_create_window(w->conn_, XCB_COPY_FROM_PARENT, w->window_, screen->root, 0, 0,
                      static_cast<uint16_t>(width), static_cast<uint16_t>(height), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    const char title[] = "Solenne";
    xcb_change_property(w->conn_, XCB_PROP_MODE_REPLACE, w->window_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        sizeof(title) - 1, title);
    w->xembedAtom_ = internAtom(w->conn_, "_XEMBED");
    w->xembedInfoAtom_ = internAtom(w->conn_, "_XEMBED_INFO");
    const uint32_t protocols = internAtom(w->conn_, "WM_PROTOCOLS");
    w->deleteAtom_ = internAtom(w->conn_, "WM_DELETE_WINDOW");
    // With this property set, a window manager asks for the close by a client message instead of
    // cutting the connection; handleOwnEvents() turns the message into closed_.
    xcb_change_property(w->conn_, XCB_PROP_MODE_REPLACE, w->window_, protocols, XCB_ATOM_ATOM, 32, 1,
                        &w->deleteAtom_);
    // Where the server composites, the window (and the view inside it) is
    // drawn into a picture of its own, whole even where it does not fit on
    // the screen: capture() reads that.
    const xcb_query_extension_reply_t* composite = xcb_get_extension_data(w->conn_, &xcb_composite_id);
    if (composite && composite->present) {
        auto version =
            xcb_composite_query_version_reply(w->conn_, xcb_composite_query_version(w->conn_, 0, 2), nullptr);
        // Accepts 0.2 and later as well as any 1.x. Naming a window's pixmap, which capture()
        // does, came with 0.2.
        if (version && (version->major_version > 0 || version->minor_version >= 2)) {
            xcb_composite_redirect_window(w->conn_, w->window_, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
            w->composited_ = true;
        }
        free(version);
    }
    xcb_map_window(w->conn_, w->window_);
    // The window must exist on the server before its id goes to a view, which may use a connection
    // of its own.
    w->sync();
    return w;
}

// The view is removed first, while its parent window and the connection still exist. Objects that
// create() gave up halfway end here too, hence the separate checks.
HostWindow::~HostWindow() {
    detach();
    if (conn_) {
        if (keySymbols_) xcb_key_symbols_free(keySymbols_);
        if (window_) xcb_destroy_window(conn_, window_);
        xcb_flush(conn_);
        xcb_disconnect(conn_);
    }
}

// Until the view has accepted the window, a failure only has to take the frame back; after that it
// has to go through detach(), so that the view gets its removed() call.
bool HostWindow::attach(IPlugView* view, std::string& error) {
    if (!canAttach(view, error)) return false;
    {
        // This scope ends before the search for the client, because detach() opens a PluginCall of
        // its own.
        PluginCall call("attached");
        if (view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID) != kResultTrue) {
            error = "the view does not support X11 embedding";
            return false;
        }
        ViewRect size;
        if (view->getSize(&size) != kResultTrue || size.getWidth() <= 0 || size.getHeight() <= 0) {
            error = "the view reports no size before it is attached";
            return false;
        }
        if (size.getWidth() != width_ || size.getHeight() != height_)
            resizeWindow(size.getWidth(), size.getHeight());
        // The frame comes before attached(), since a view gets the run loop by querying its frame
        // and may want it while attaching.
        view->setFrame(this);
        if (view->attached(reinterpret_cast<void*>(static_cast<uintptr_t>(window_)),
                           kPlatformTypeX11EmbedWindowID) != kResultTrue) {
            view->setFrame(nullptr);
            error = "the view refused to attach";
            return false;
        }
    }
    // Must be set before the check below: detach() does nothing while view_ is null.
    view_ = view;
    embedded_ = findXEmbedClient();
    if (!embedded_) {
        detach();
        error = "the view's window is no XEmbed client (no valid _XEMBED_INFO property)";
        return false;
    }
    // The data word names this window as the embedder.
    sendXEmbed(0 /* embedded notify */, 0, window_);
    sync();
    return true;
}

// Looks only at direct children and takes the first that qualifies. A failed query counts as no
// client.
uint32_t HostWindow::findXEmbedClient() {
    auto tree = xcb_query_tree_reply(conn_, xcb_query_tree(conn_, window_), nullptr);
    if (!tree) return 0;
    uint32_t client = 0;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree) && !client; ++i) {
        // The length of 2 is in 32-bit units, so at most 8 bytes come back. A property with one
        // word gives 4 bytes and is rejected; a missing one has format 0.
        auto info = xcb_get_property_reply(
            conn_, xcb_get_property(conn_, 0, children[i], xembedInfoAtom_, XCB_ATOM_ANY, 0, 2), nullptr);
        // Version and flags, two 32-bit values.
        if (info && info->format == 32 && xcb_get_property_value_length(info) >= 8) client = children[i];
        std::free(info);
    }
    std::free(tree);
    return client;
}

// Does nothing without an embedded client, so callers need not check. The data words are time,
// message, detail and two values that depend on the message.
void HostWindow::sendXEmbed(uint32_t message, uint32_t detail, uint32_t data1) {
    if (!embedded_ || !xembedAtom_) return;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = embedded_;
    event.type = xembedAtom_;
    event.data.data32[0] = XCB_CURRENT_TIME;
    event.data.data32[1] = message;
    event.data.data32[2] = detail;
    event.data.data32[3] = data1;
    event.data.data32[4] = kXEmbedVersion;
    // With an empty event mask the server delivers to the client that created the window, whatever
    // events it selected.
    xcb_send_event(conn_, 0, embedded_, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_flush(conn_);
}

void HostWindow::focusView() {
    // The window takes the X input focus, as a window manager gives it to the
    // active window, and tells the view that the focus is its.
    if (window_) xcb_set_input_focus(conn_, XCB_INPUT_FOCUS_POINTER_ROOT, window_, XCB_CURRENT_TIME);
    // Activation goes first, so that the focus reaches a view that already knows its window is
    // active.
    sendXEmbed(1 /* window activate */);
    sendXEmbed(4 /* focus in */, 0 /* focus current */);
    sync();
}

void HostWindow::forwardKey(const void* keyEvent) {
    if (!embedded_) return;
    xcb_key_press_event_t e;
    // Presses and releases share one layout, so one struct serves both. The copy leaves the
    // caller's event untouched, which the caller still frees.
    std::memcpy(&e, keyEvent, sizeof e);
    e.event = embedded_;
    e.child = XCB_NONE;
    // The top bit marks events sent by a client: 0x82 and 0x02 are both a key press. The mask
    // picks the clients that selected this kind of event on the view's window.
    const uint32_t mask =
        (e.response_type & 0x7f) == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE;
    xcb_send_event(conn_, 0, embedded_, mask, reinterpret_cast<const char*>(&e));
    xcb_flush(conn_);
}

// view_ and embedded_ are cleared before the view is called, so a nested detach() returns at once
// and no XEmbed message goes to a window on its way out. The local pointer keeps the view alive
// until the last call.
void HostWindow::detach() {
    if (!view_) return;
    auto view = view_;
    view_ = nullptr;
    PluginCall call("removed");
    embedded_ = 0;
    view->removed();
    view->setFrame(nullptr);
}

// The server destroys the child windows along with this one. view_ stays set, so that a later
// detach() still calls removed(), while the zeroed window_ makes canAttach() refuse.
void HostWindow::destroyWindow() {
    if (!window_) return;
    xcb_destroy_window(conn_, window_);
    window_ = 0;
    embedded_ = 0;
    sync();
}

// Does not tell the view; resizeView() calls onSize() itself. The stored size is also what
// capture() requests.
void HostWindow::resizeWindow(int width, int height) {
    width_ = width;
    height_ = height;
    const uint32_t values[] = {static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
    xcb_configure_window(conn_, window_, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
    sync();
}

// No reference is counted for the caller, as addRef() and release() are constant. FUnknown is
// answered through IPlugFrame, which gives the object one identity although it has two interface
// bases.
tresult PLUGIN_API HostWindow::queryInterface(const TUID iid, void** obj) {
    // The interface ids are compared by value so that this library needs no
    // definitions of the interfaces' FUID objects.
    if (FUnknownPrivate::iidEqual(iid, IPlugFrame_iid) || FUnknownPrivate::iidEqual(iid, FUnknown_iid)) {
        *obj = static_cast<IPlugFrame*>(this);
        return kResultTrue;
    }
    // Through this a Linux view finds where to register its descriptors and timers.
    if (FUnknownPrivate::iidEqual(iid, Linux::IRunLoop_iid)) {
        *obj = static_cast<Linux::IRunLoop*>(this);
        return kResultTrue;
    }
    *obj = nullptr;
    return kNoInterface;
}

// Empties the queue without waiting; the events are allocated by XCB and freed here.
void HostWindow::handleOwnEvents() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(conn_)) {
        // Client messages usually come from xcb_send_event with the top bit set: 0xa1 & 0x7f gives
        // 0x21, which is XCB_CLIENT_MESSAGE.
        if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
            auto* e = reinterpret_cast<xcb_client_message_event_t*>(event);
            // XEmbed has a timestamp in word 0 and its message code in word 1, whereas a close
            // request has its atom in word 0.
            if (e->type == xembedAtom_ && e->data.data32[1] == 3 /* request focus */) {
                focusRequested_ = true;
                focusView();
            } else if (e->data.data32[0] == deleteAtom_) {
                closed_ = true;
            }
        } else if ((event->response_type & 0x7f) == XCB_KEY_PRESS ||
                   (event->response_type & 0x7f) == XCB_KEY_RELEASE) {
            forwardKey(event);
        }
        std::free(event);
    }
}

void HostWindow::runFor(std::chrono::milliseconds duration) {
    runUntil([] { return false; }, duration);
}

// `done` is asked before each wait and once more at the end, so it must bear repeated calls. With
// a timeout of 0 the loop does not run at all.
bool HostWindow::runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done() && !closed_) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        loop_.runOnce(left, xcb_get_file_descriptor(conn_));
        handleOwnEvents();
    }
    // Asked again because the last pass may have fulfilled the condition; after a close, too, the
    // answer is what `done` says.
    return done();
}

// The reply itself is of no interest. The server handles a connection's requests in order, so its
// arrival proves that all earlier ones were processed, though not that the view has reacted.
void HostWindow::sync() { std::free(xcb_get_input_focus_reply(conn_, xcb_get_input_focus(conn_), nullptr)); }

void HostWindow::fakeInput(uint8_t type, uint8_t detail, int x, int y) {
    // Only motion needs the root window, on which x and y are then absolute positions.
    xcb_test_fake_input(conn_, type, detail, XCB_CURRENT_TIME, type == XCB_MOTION_NOTIFY ? root_ : XCB_NONE,
                        static_cast<int16_t>(x), static_cast<int16_t>(y), 0);
    sync();
}

void HostWindow::movePointer(int x, int y) {
    // XTest moves the pointer in root coordinates: for a window at (100, 50), the point (10, 20)
    // becomes (110, 70). Without a reply the pointer stays where it is.
    auto reply = xcb_translate_coordinates_reply(
        conn_,
        xcb_translate_coordinates(conn_, window_, root_, static_cast<int16_t>(x), static_cast<int16_t>(y)),
        nullptr);
    if (!reply) return;
    fakeInput(XCB_MOTION_NOTIFY, 0, reply->dst_x, reply->dst_y);
    std::free(reply);
}

void HostWindow::pressButton(int button) { fakeInput(XCB_BUTTON_PRESS, static_cast<uint8_t>(button)); }

void HostWindow::releaseButton(int button) { fakeInput(XCB_BUTTON_RELEASE, static_cast<uint8_t>(button)); }

void HostWindow::click(int x, int y, int button) {
    // Buttons act where the pointer is, so it has to arrive first.
    movePointer(x, y);
    pressButton(button);
    releaseButton(button);
}

void HostWindow::scroll(int x, int y, int notches) {
    movePointer(x, y);
    // X reports a wheel notch as a press and release of button 4 or 5. -3 gives three clicks of
    // button 5, and 0 only moves the pointer.
    const int button = notches > 0 ? 4 : 5;
    for (int i = 0; i < std::abs(notches); ++i) {
        pressButton(button);
        releaseButton(button);
    }
}

// Takes the first key that carries the keysym. 0 can stand for "no such key" because X keycodes
// start at 8.
uint8_t HostWindow::keycode(uint32_t keysym) {
    xcb_keycode_t* codes = keySymbols_ ? xcb_key_symbols_get_keycode(keySymbols_, keysym) : nullptr;
    const uint8_t code = codes ? codes[0] : 0;
    std::free(codes);
    return code;
}

void HostWindow::pressKey(uint32_t keysym) {
    if (const uint8_t code = keycode(keysym)) fakeInput(XCB_KEY_PRESS, code);
}

void HostWindow::releaseKey(uint32_t keysym) {
    if (const uint8_t code = keycode(keysym)) fakeInput(XCB_KEY_RELEASE, code);
}

void HostWindow::tapKey(uint32_t keysym) {
    pressKey(keysym);
    releaseKey(keysym);
}

void HostWindow::typeText(const std::string& text) {
    constexpr uint32_t kShiftL = 0xffe1;
    for (const char c : text) {
        // Printable ASCII characters are their own keysyms.
        const auto keysym = static_cast<uint32_t>(static_cast<unsigned char>(c));
        const uint8_t code = keycode(keysym);
        // Characters the keyboard map lacks are left out.
        if (!code) continue;
        // The key's first keysym is the unshifted one; anything else needs Shift.
        const bool shift = xcb_key_symbols_get_keysym(keySymbols_, code, 0) != keysym;
        // 'A' shares a key with 'a', whose keysym comes first: for 'A' the two differ and Shift is
        // held, for 'a' they match.
        if (shift) pressKey(kShiftL);
        tapKey(keysym);
        if (shift) releaseKey(kShiftL);
    }
}

WindowImage HostWindow::capture() {
    sync();
    WindowImage image;
    // The window's own picture where the server composites (the whole window,
    // on the screen or not); otherwise what the screen shows of it.
    xcb_drawable_t source = window_;
    xcb_pixmap_t pixmap = 0;
    if (composited_) {
        // The name is taken afresh for each capture, since a resized window gets a new pixmap and
        // an old name would keep showing the former one.
        pixmap = xcb_generate_id(conn_);
        xcb_composite_name_window_pixmap(conn_, window_, pixmap);
        source = pixmap;
    }
    auto reply =
        xcb_get_image_reply(conn_,
                            xcb_get_image(conn_, XCB_IMAGE_FORMAT_Z_PIXMAP, source, 0, 0,
                                          static_cast<uint16_t>(width_), static_cast<uint16_t>(height_), ~0u),
                            nullptr);
    // The image has been copied into the reply by now, so the name can go whether or not the
    // request succeeded.
    if (pixmap) xcb_free_pixmap(conn_, pixmap);
    if (!reply) return image;
    const int length = xcb_get_image_data_length(reply);
    // Depth 24 in 32-bit units (the layout of every TrueColor server in use).
    if (length >= width_ * height_ * 4) {
        image.width = width_;
        image.height = height_;
        image.pixels.resize(static_cast<size_t>(width_) * height_);
        const uint8_t* data = xcb_get_image_data(reply);
        // Derived from the length so that padded rows work too: 400 × 300 with 480000 bytes gives
        // 1600 bytes a row.
        const int stride = length / height_;
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                uint32_t p;
                std::memcpy(&p, data + y * stride + x * 4, 4);
                // The top byte is undefined at depth 24; 0xff102030 becomes 0x102030.
                image.pixels[static_cast<size_t>(y) * width_ + x] = p & 0xffffff;
            }
        }
    }
    std::free(reply);
    return image;
}

}  // namespace vsthost
