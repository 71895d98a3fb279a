// Solenne's editor as an LV2 UI (ui:X11UI): the library's one export,
// lv2ui_descriptor, and the UI instance behind it.
//
// Embedded (the host gives ui:parent): the editor's window is a direct child
// of the parent, made at instantiate() with the editor's size times the scale,
// with that size as its minimum and maximum; it is the UI's widget, and the
// host hears of its size through ui:resize when it offers that. Not embedded
// (the host shows the UI through ui:showInterface): nothing until show(),
// which opens a top-level window; hide() closes it, as does the user, after
// which idle() answers 1.
//
// The host drives everything through idle(): it turns the toolkit's run loop
// (X events, the editor's refresh, pop-up menus) and sends the edits a call
// of the host's left waiting. The scale is the host's ui:scaleFactor option,
// else the desktop's (Xft.dpi), as the VST3 editor's.

#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "framework_editor/EditorPalette.h"
#include "lv2/SolenneLv2Identity.h"
#include "lv2_ui/IdleRunLoop.h"
#include "lv2_ui/PortParameters.h"
#include "params/SolenneParams.h"
#include "solenne_editor/SolenneEditor.h"
#include "vstgui/cfont.h"
#include "vstgui/cframe.h"
#include "vstgui/cvstguitimer.h"
#include "vstgui/platform/x11/x11frame.h"

namespace quorelle {
namespace lv2ui {
namespace {

using solenne::lv2::kPluginUri;
using solenne::lv2::kUiUri;
constexpr const char* kDefaultTitle = solenne::lv2::kPluginName;

// The run loop every UI instance of this library turns, installed as the
// toolkit's while any instance lives. Never destroyed: a host may unload the
// library while the toolkit still holds it.
IdleRunLoop& sharedLoop() {
    static auto* loop = new IdleRunLoop;
    return *loop;
}

// ICCCM's WM_SIZE_HINTS: 18 cardinals, flags first.
enum SizeHintFlags : uint32_t {
    kHintSize = 1u << 3,
    kHintMinSize = 1u << 4,
    kHintMaxSize = 1u << 5,
    kHintBaseSize = 1u << 8,
};

void setFixedSize(xcb_connection_t* conn, xcb_window_t window, uint32_t width, uint32_t height) {
    uint32_t hints[18] = {};
    hints[0] = kHintSize | kHintMinSize | kHintMaxSize | kHintBaseSize;
    hints[3] = width;
    hints[4] = height;
    hints[5] = hints[7] = hints[15] = width;
    hints[6] = hints[8] = hints[16] = height;
    xcb_change_property(conn, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS,
                        32, 18, hints);
}

xcb_atom_t internAtom(xcb_connection_t* conn, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        conn, xcb_intern_atom(conn, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    return atom;
}

/// What the host offers at instantiate().
struct HostFeatures {
    xcb_window_t parent = 0;
    const LV2UI_Resize* resize = nullptr;
    const LV2UI_Touch* touch = nullptr;
    double scale = 0;  ///< the host's ui:scaleFactor; 0 without one
    std::string title;
    /// What the plug-in's notifications are read with; zero without urid:map.
    struct NotifyUrids {
        LV2_URID eventTransfer = 0, object = 0, blank = 0, vector = 0, floatType = 0;
        LV2_URID controlValues = 0, valuesKey = 0;
    } notify;
};

HostFeatures readFeatures(const LV2_Feature* const* features) {
    HostFeatures host;
    const LV2_URID_Map* map = nullptr;
    const LV2_Options_Option* options = nullptr;
    for (const LV2_Feature* const* f = features; f && *f; ++f) {
        const char* uri = (*f)->URI;
        if (!uri) continue;
        if (!std::strcmp(uri, LV2_UI__parent)) {
            host.parent = static_cast<xcb_window_t>(reinterpret_cast<uintptr_t>((*f)->data));
        } else if (!std::strcmp(uri, LV2_UI__resize)) {
            host.resize = static_cast<const LV2UI_Resize*>((*f)->data);
        } else if (!std::strcmp(uri, LV2_UI__touch)) {
            host.touch = static_cast<const LV2UI_Touch*>((*f)->data);
        } else if (!std::strcmp(uri, LV2_URID__map)) {
            map = static_cast<const LV2_URID_Map*>((*f)->data);
        } else if (!std::strcmp(uri, LV2_OPTIONS__options)) {
            options = static_cast<const LV2_Options_Option*>((*f)->data);
        }
    }
    if (map && map->map) {
        auto id = [map](const char* uri) { return map->map(map->handle, uri); };
        host.notify = {id(LV2_ATOM__eventTransfer),
                       id(LV2_ATOM__Object),
                       id(LV2_ATOM__Blank),
                       id(LV2_ATOM__Vector),
                       id(LV2_ATOM__Float),
                       id(solenne::lv2::kControlValuesUri),
                       id(solenne::lv2::kControlValuesKey)};
    }
    if (!map || !map->map || !options) return host;
    const LV2_URID scaleKey = map->map(map->handle, LV2_UI__scaleFactor);
    const LV2_URID titleKey = map->map(map->handle, LV2_UI__windowTitle);
    const LV2_URID floatType = map->map(map->handle, LV2_ATOM__Float);
    const LV2_URID stringType = map->map(map->handle, LV2_ATOM__String);
    for (const LV2_Options_Option* o = options; o->key != 0 || o->value; ++o) {
        if (o->context != LV2_OPTIONS_INSTANCE || !o->value) continue;
        if (o->key == scaleKey && o->type == floatType && o->size == sizeof(float)) {
            const float factor = *static_cast<const float*>(o->value);
            if (factor > 0.0f) host.scale = factor;
        } else if (o->key == titleKey && o->type == stringType && o->size > 0) {
            host.title.assign(static_cast<const char*>(o->value),
                              strnlen(static_cast<const char*>(o->value), o->size));
        }
    }
    return host;
}

class SolenneUi {
public:
    SolenneUi(LV2UI_Write_Function write, LV2UI_Controller controller, const HostFeatures& host)
        : registry(solenne::getParamDescriptors(), solenne::kNumParams),
          reported(&solenne::getPreDelayInUseDescriptor(), 1),
          parameters(registry, write, controller, host.touch, &reported),
          host(host) {
        VSTGUI::init();
        VSTGUI::X11::RunLoop::init(VSTGUI::SharedPointer<VSTGUI::X11::IRunLoop>(&sharedLoop()));
        // The desktop's scale when the host gives none; 1 to 4 either way.
        scale = std::clamp(host.scale > 0 ? host.scale : VSTGUI::getPlatformFactory().getDisplayScale(), 1.0,
                           4.0);
        editor = std::make_unique<solenne::SolenneEditor>(&parameters);
        refreshTimer = VSTGUI::owned(new VSTGUI::CVSTGUITimer(
            [this](VSTGUI::CVSTGUITimer*) { editor->refresh(); }, QrEditor::kRefreshMs, false));
    }

    ~SolenneUi() {
        {
            // The host's cleanup(): a gesture the closing window ends is not sent.
            const PortParameters::HostCall call(parameters);
            closeEditor();
            destroyTopLevel();
        }
        parameters.dropDeferred();
        refreshTimer = nullptr;
        editor.reset();
        VSTGUI::X11::RunLoop::exit();
        VSTGUI::exit();
    }

    PortParameters& ports() { return parameters; }
    const HostFeatures::NotifyUrids& notifyUrids() const { return host.notify; }

    /// The editor's window in the host's parent; false when it cannot be made.
    bool embed(LV2UI_Widget* widget) {
        if (!openIn(host.parent)) return false;
        *widget = reinterpret_cast<LV2UI_Widget>(static_cast<uintptr_t>(frameWindow()));
        if (host.resize && host.resize->ui_resize)
            host.resize->ui_resize(host.resize->handle, static_cast<int>(pixelSize().x),
                                   static_cast<int>(pixelSize().y));
        return true;
    }

    int idle() {
        parameters.sendDeferred();
        sharedLoop().turn();
        if (topConn) readTopLevelEvents();
        return closedByUser ? 1 : 0;
    }

    int show() {
        if (host.parent || topWindow) return 0;
        closedByUser = false;
        return openTopLevel() ? 0 : 1;
    }

    int hide() {
        if (host.parent) return 0;
        closeEditor();
        destroyTopLevel();
        return 0;
    }

private:
    bool openIn(xcb_window_t parent) {
        if (!parent || !editor->open(reinterpret_cast<void*>(static_cast<uintptr_t>(parent)),
                                     VSTGUI::PlatformType::kX11EmbedWindowID))
            return false;
        auto* frame = platformFrame();
        frame->setScaleFactor(scale);
        const VSTGUI::CPoint size = pixelSize();
        xcb_connection_t* conn = frame->connection();
        setFixedSize(conn, frame->windowId(), static_cast<uint32_t>(size.x), static_cast<uint32_t>(size.y));
        // Made larger by its host, the window shows the panel's colour beyond the editor.
        const uint32_t background = (static_cast<uint32_t>(kColorBackground.red) << 16) |
                                    (static_cast<uint32_t>(kColorBackground.green) << 8) |
                                    kColorBackground.blue;
        xcb_change_window_attributes(conn, frame->windowId(), XCB_CW_BACK_PIXEL, &background);
        xcb_flush(conn);
        refreshTimer->start();
        return true;
    }

    void closeEditor() {
        refreshTimer->stop();
        editor->close();
    }

    VSTGUI::X11::Frame* platformFrame() const {
        VSTGUI::CFrame* frame = editor->getFrame();
        return frame ? dynamic_cast<VSTGUI::X11::Frame*>(frame->getPlatformFrame()) : nullptr;
    }
    xcb_window_t frameWindow() const {
        const VSTGUI::X11::Frame* frame = platformFrame();
        return frame ? frame->windowId() : 0;
    }
    /// The editor's size in whole device pixels, as its window has it.
    VSTGUI::CPoint pixelSize() const {
        VSTGUI::CRect size;
        editor->getEditorSize(size);
        return VSTGUI::CPoint(std::floor(size.getWidth() * scale), std::floor(size.getHeight() * scale));
    }

    bool openTopLevel() {
        int screenNumber = 0;
        topConn = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(topConn)) {
            destroyTopLevel();
            return false;
        }
        auto it = xcb_setup_roots_iterator(xcb_get_setup(topConn));
        for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
        const VSTGUI::CPoint size = pixelSize();
        topWindow = xcb_generate_id(topConn);
        const uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_create_window(topConn, XCB_COPY_FROM_PARENT, topWindow, it.data->root, 0, 0,
                          static_cast<uint16_t>(size.x), static_cast<uint16_t>(size.y), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, it.data->root_visual, XCB_CW_EVENT_MASK, &events);
        const std::string title = host.title.empty() ? kDefaultTitle : host.title;
        xcb_change_property(topConn, XCB_PROP_MODE_REPLACE, topWindow, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            static_cast<uint32_t>(title.size()), title.data());
        static const char kClass[] = "solenne\0Solenne";
        xcb_change_property(topConn, XCB_PROP_MODE_REPLACE, topWindow, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            sizeof kClass, kClass);
        wmProtocols = internAtom(topConn, "WM_PROTOCOLS");
        wmDeleteWindow = internAtom(topConn, "WM_DELETE_WINDOW");
        xcb_change_property(topConn, XCB_PROP_MODE_REPLACE, topWindow, wmProtocols, XCB_ATOM_ATOM, 32, 1,
                            &wmDeleteWindow);
        setFixedSize(topConn, topWindow, static_cast<uint32_t>(size.x), static_cast<uint32_t>(size.y));
        // The server must know the window before the editor's connection makes a child of it.
        std::free(xcb_get_input_focus_reply(topConn, xcb_get_input_focus(topConn), nullptr));
        if (!openIn(topWindow)) {
            destroyTopLevel();
            return false;
        }
        xcb_map_window(topConn, topWindow);
        xcb_flush(topConn);
        return true;
    }

    void readTopLevelEvents() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(topConn)) {
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
                if (message->type == wmProtocols && message->data.data32[0] == wmDeleteWindow) {
                    // Closed by the user: the host hears it from idle() and calls hide().
                    closedByUser = true;
                    closeEditor();
                    xcb_unmap_window(topConn, topWindow);
                    xcb_flush(topConn);
                }
            }
            std::free(event);
        }
    }

    void destroyTopLevel() {
        if (!topConn) return;
        if (topWindow) xcb_destroy_window(topConn, topWindow);
        xcb_flush(topConn);
        xcb_disconnect(topConn);
        topConn = nullptr;
        topWindow = 0;
    }

    ParamRegistry registry;
    ParamRegistry reported;  ///< the pre-delay in use, the one value the plug-in reports
    PortParameters parameters;
    HostFeatures host;
    double scale = 1.0;
    std::unique_ptr<solenne::SolenneEditor> editor;
    VSTGUI::SharedPointer<VSTGUI::CVSTGUITimer> refreshTimer;
    // The top-level window of a UI that is shown rather than embedded.
    xcb_connection_t* topConn = nullptr;
    xcb_window_t topWindow = 0;
    xcb_atom_t wmProtocols = XCB_NONE;
    xcb_atom_t wmDeleteWindow = XCB_NONE;
    bool closedByUser = false;
};

SolenneUi* self(LV2UI_Handle handle) { return static_cast<SolenneUi*>(handle); }

LV2UI_Handle instantiate(const LV2UI_Descriptor*, const char* pluginUri, const char*,
                         LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget* widget,
                         const LV2_Feature* const* features) {
    if (!pluginUri || std::strcmp(pluginUri, kPluginUri) != 0 || !widget) return nullptr;
    *widget = nullptr;
    try {
        const HostFeatures host = readFeatures(features);
        auto ui = std::make_unique<SolenneUi>(write, controller, host);
        const PortParameters::HostCall call(ui->ports());
        if (host.parent && !ui->embed(widget)) return nullptr;
        return ui.release();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void cleanup(LV2UI_Handle handle) { delete self(handle); }

// The plug-in's notification of its control ports' values (an atom:Object
// with one atom:Vector of atom:Float, by table row), as the host transfers it
// from the notification port: each value is told to its port.
void readNotification(PortParameters& ports, const HostFeatures::NotifyUrids& urids, uint32_t size,
                      const void* buffer) {
    if (size < sizeof(LV2_Atom)) return;
    const auto* atom = static_cast<const LV2_Atom*>(buffer);
    if (atom->size > size - sizeof(LV2_Atom) || atom->size < sizeof(LV2_Atom_Object_Body)) return;
    if (atom->type != urids.object && atom->type != urids.blank) return;
    const auto* object = reinterpret_cast<const LV2_Atom_Object*>(atom);
    if (object->body.otype != urids.controlValues) return;
    LV2_ATOM_OBJECT_FOREACH(object, property) {
        if (property->key != urids.valuesKey || property->value.type != urids.vector) continue;
        if (property->value.size < sizeof(LV2_Atom_Vector_Body)) continue;
        const auto* vector = reinterpret_cast<const LV2_Atom_Vector*>(&property->value);
        if (vector->body.child_type != urids.floatType || vector->body.child_size != sizeof(float)) continue;
        const uint32_t count = (property->value.size - sizeof(LV2_Atom_Vector_Body)) / sizeof(float);
        const auto* values = reinterpret_cast<const uint8_t*>(vector + 1);
        for (uint32_t row = 0; row < count && row < static_cast<uint32_t>(solenne::kNumParams); ++row) {
            float value;
            std::memcpy(&value, values + row * sizeof(float), sizeof value);
            const int32_t port = solenne::lv2::portOfRow(static_cast<int32_t>(row));
            if (port >= 0) ports.notifiedValue(static_cast<uint32_t>(port), value);
        }
    }
}

void portEvent(LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
    if (!handle || !buffer) return;
    SolenneUi* ui = self(handle);
    if (format == 0 && size == sizeof(float)) {
        float value;
        std::memcpy(&value, buffer, sizeof value);
        ui->ports().portEvent(port, value);
    } else if (port == solenne::lv2::kNotifyPort && format != 0 &&
               format == ui->notifyUrids().eventTransfer) {
        readNotification(ui->ports(), ui->notifyUrids(), size, buffer);
    }
}

int idle(LV2UI_Handle handle) { return handle ? self(handle)->idle() : 1; }

int show(LV2UI_Handle handle) {
    if (!handle) return 1;
    const PortParameters::HostCall call(self(handle)->ports());
    return self(handle)->show();
}

int hide(LV2UI_Handle handle) {
    if (!handle) return 1;
    const PortParameters::HostCall call(self(handle)->ports());
    return self(handle)->hide();
}

const LV2UI_Idle_Interface kIdleInterface = {idle};
const LV2UI_Show_Interface kShowInterface = {show, hide};

const void* extensionData(const char* uri) {
    if (!uri) return nullptr;
    if (!std::strcmp(uri, LV2_UI__idleInterface)) return &kIdleInterface;
    if (!std::strcmp(uri, LV2_UI__showInterface)) return &kShowInterface;
    return nullptr;
}

const LV2UI_Descriptor kDescriptor = {kUiUri, instantiate, cleanup, portEvent, extensionData};

}  // namespace
}  // namespace lv2ui
}  // namespace quorelle

extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index) {
    return index == 0 ? &quorelle::lv2ui::kDescriptor : nullptr;
}
