#pragma once
// The X server as the LV2 UI's tests look at it and drive it, through a
// connection of their own: the window tree, geometry, size hints and names,
// single pixels, resources, sent events as hosts send them, and input through
// XTest at screen positions.

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace lv2uitest {

struct Pixel {
    int x, y;
};

/// True once `done` holds, within a second. What another client (the UI)
/// sent reaches the server independently of our own requests.
inline bool eventually(const std::function<bool()>& done) {
    for (int i = 0; i < 100; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

/// A connection of the test's own for looking at windows.
class XServer {
public:
    XServer() : conn(xcb_connect(nullptr, nullptr)) {}
    ~XServer() { xcb_disconnect(conn); }
    bool ok() const { return !xcb_connection_has_error(conn); }
    xcb_window_t root() const { return xcb_setup_roots_iterator(xcb_get_setup(conn)).data->root; }

    std::vector<xcb_window_t> children(xcb_window_t window) const {
        std::vector<xcb_window_t> out;
        if (auto* reply = xcb_query_tree_reply(conn, xcb_query_tree(conn, window), nullptr)) {
            const xcb_window_t* c = xcb_query_tree_children(reply);
            out.assign(c, c + xcb_query_tree_children_length(reply));
            std::free(reply);
        }
        return out;
    }
    /// Every window below `window`, depth first.
    std::vector<xcb_window_t> descendants(xcb_window_t window) const {
        std::vector<xcb_window_t> out;
        for (xcb_window_t child : children(window)) {
            out.push_back(child);
            const std::vector<xcb_window_t> below = descendants(child);
            out.insert(out.end(), below.begin(), below.end());
        }
        return out;
    }
    struct Geometry {
        int x = 0, y = 0, width = 0, height = 0;
    };
    Geometry geometry(xcb_window_t window) const {
        Geometry g;
        if (auto* reply = xcb_get_geometry_reply(conn, xcb_get_geometry(conn, window), nullptr)) {
            g = {reply->x, reply->y, reply->width, reply->height};
            std::free(reply);
        }
        return g;
    }
    /// WM_NORMAL_HINTS as 18 cardinals; empty without them.
    std::vector<uint32_t> sizeHints(xcb_window_t window) const {
        return cardinals(window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS);
    }
    std::string name(xcb_window_t window) const {
        std::string text;
        if (auto* reply = xcb_get_property_reply(
                conn, xcb_get_property(conn, 0, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 0, 256),
                nullptr)) {
            text.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                        static_cast<size_t>(xcb_get_property_value_length(reply)));
            std::free(reply);
        }
        return text;
    }
    /// The top-level windows named `title`.
    std::vector<xcb_window_t> topLevelsNamed(const std::string& title) const {
        std::vector<xcb_window_t> out;
        for (xcb_window_t w : children(root()))
            if (name(w) == title) out.push_back(w);
        return out;
    }
    uint32_t pixel(xcb_window_t window, int x, int y) const {
        uint32_t value = 0;
        if (auto* reply = xcb_get_image_reply(
                conn,
                xcb_get_image(conn, XCB_IMAGE_FORMAT_Z_PIXMAP, window, static_cast<int16_t>(x),
                              static_cast<int16_t>(y), 1, 1, ~0u),
                nullptr)) {
            std::memcpy(&value, xcb_get_image_data(reply), sizeof value);
            std::free(reply);
        }
        return value & 0xffffff;
    }
    void resize(xcb_window_t window, int width, int height) {
        const uint32_t values[] = {static_cast<uint32_t>(width), static_cast<uint32_t>(height)};
        xcb_configure_window(conn, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
        sync();
    }
    /// Sets the root window's resources (as xrdb does); empty removes them.
    void setResources(const std::string& text) {
        if (text.empty()) {
            xcb_delete_property(conn, root(), XCB_ATOM_RESOURCE_MANAGER);
        } else {
            xcb_change_property(conn, XCB_PROP_MODE_REPLACE, root(), XCB_ATOM_RESOURCE_MANAGER,
                                XCB_ATOM_STRING, 8, static_cast<uint32_t>(text.size()), text.data());
        }
        sync();
    }
    /// A key press and release sent to `window` with XSendEvent, as hosts forward keys.
    void sendKey(xcb_window_t window, uint32_t keysym) {
        const uint8_t code = keycode(keysym);
        for (uint8_t type : {XCB_KEY_PRESS, XCB_KEY_RELEASE}) {
            xcb_key_press_event_t e{};
            e.response_type = type;
            e.detail = code;
            e.root = root();
            e.event = window;
            e.same_screen = 1;
            xcb_send_event(conn, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
        }
        sync();
    }
    /// The window manager's "close" for a top-level window.
    void sendDeleteWindow(xcb_window_t window) {
        xcb_client_message_event_t e{};
        e.response_type = XCB_CLIENT_MESSAGE;
        e.format = 32;
        e.window = window;
        e.type = atom("WM_PROTOCOLS");
        e.data.data32[0] = atom("WM_DELETE_WINDOW");
        xcb_send_event(conn, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
        sync();
    }
    /// The window's top-left corner on the screen.
    Pixel rootPosition(xcb_window_t window) const {
        Pixel p{0, 0};
        if (auto* reply = xcb_translate_coordinates_reply(
                conn, xcb_translate_coordinates(conn, window, root(), 0, 0), nullptr)) {
            p = {reply->dst_x, reply->dst_y};
            std::free(reply);
        }
        return p;
    }
    // Input through XTest, at screen positions; each reaches the server before it returns.
    void movePointer(int x, int y) { fake(XCB_MOTION_NOTIFY, 0, x, y); }
    void pressButton(int button) { fake(XCB_BUTTON_PRESS, static_cast<uint8_t>(button)); }
    void releaseButton(int button) { fake(XCB_BUTTON_RELEASE, static_cast<uint8_t>(button)); }
    void tapKey(uint32_t keysym) {
        const uint8_t code = keycode(keysym);
        fake(XCB_KEY_PRESS, code);
        fake(XCB_KEY_RELEASE, code);
    }
    void sync() const { std::free(xcb_get_input_focus_reply(conn, xcb_get_input_focus(conn), nullptr)); }

private:
    void fake(uint8_t type, uint8_t detail, int x = 0, int y = 0) {
        xcb_test_fake_input(conn, type, detail, XCB_CURRENT_TIME,
                            type == XCB_MOTION_NOTIFY ? root() : XCB_NONE, static_cast<int16_t>(x),
                            static_cast<int16_t>(y), 0);
        sync();
    }
    uint8_t keycode(uint32_t keysym) const {
        xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(conn);
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, keysym);
        const uint8_t code = codes ? codes[0] : 0;
        std::free(codes);
        xcb_key_symbols_free(symbols);
        return code;
    }
    xcb_atom_t atom(const char* name) const {
        auto* reply = xcb_intern_atom_reply(
            conn, xcb_intern_atom(conn, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : XCB_NONE;
        std::free(reply);
        return a;
    }
    std::vector<uint32_t> cardinals(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) const {
        std::vector<uint32_t> out;
        if (auto* reply = xcb_get_property_reply(
                conn, xcb_get_property(conn, 0, window, property, type, 0, 64), nullptr)) {
            const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(reply));
            out.assign(v, v + xcb_get_property_value_length(reply) / 4);
            std::free(reply);
        }
        return out;
    }
    xcb_connection_t* conn;
};

}  // namespace lv2uitest
