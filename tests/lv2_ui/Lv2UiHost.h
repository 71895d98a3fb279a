#pragma once
// A small LV2 host for the UI's tests: loads the UI library with dlopen,
// instantiates its descriptor with the features a host chooses (a parent
// window or none, ui:resize, ui:touch, urid:map, options with ui:scaleFactor,
// ui:idleInterface), turns idle() and records what the UI sends back:
// port writes, touches and size requests, each marked when it came from
// inside another call of the host's into the UI than idle().

#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace lv2uitest {

struct UiCall {
    enum Kind { kWrite, kTouch, kRelease, kResize } kind;
    uint32_t port = 0;            ///< kWrite, kTouch, kRelease
    float value = 0;              ///< kWrite: the plain value
    int width = 0, height = 0;    ///< kResize
    bool insideHostCall = false;  ///< made while the host was in a call other than idle()
};
std::string describe(const UiCall& call);

/// The UI library, loaded once per test program.
class UiLibrary {
public:
    /// Loads `path` (dlopen) and reads descriptor 0; null with `error` set when it cannot.
    static std::unique_ptr<UiLibrary> open(const std::string& path, std::string& error);
    ~UiLibrary();
    const LV2UI_Descriptor* descriptor() const { return descriptor_; }
    /// How many descriptors the library offers before a null.
    uint32_t descriptorCount() const;

private:
    UiLibrary() = default;
    void* handle_ = nullptr;
    const LV2UI_Descriptor* descriptor_ = nullptr;
    LV2UI_DescriptorFunction function_ = nullptr;
};

struct HostOptions {
    uint32_t parent = 0;    ///< the ui:parent window; 0 for none
    bool resize = true;     ///< offers ui:resize
    bool touch = true;      ///< offers ui:touch
    float scaleFactor = 0;  ///< passes ui:scaleFactor when above 0
    std::string pluginUri = "https://www.tamsk.audio/lv2/solenne";
};

/// One instance of the UI and the host side of it.
class UiInstance {
public:
    /// Instantiates the UI; null with `error` set when instantiate() refuses.
    static std::unique_ptr<UiInstance> create(const UiLibrary& library, const HostOptions& options,
                                              std::string& error);
    /// Cleans the UI up (if still there).
    ~UiInstance();

    LV2UI_Widget widget() const { return widget_; }
    /// One turn of the UI's idle(); its answer.
    int idle();
    /// Turns idle() at about 30 Hz for `ms`, as hosts do.
    void run(int ms);
    /// A control value as hosts report it (format 0).
    void portEvent(uint32_t port, float value);
    /// Any other port event: `format` a URID (atom:eventTransfer for an atom
    /// from the plug-in's output).
    void portEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer);
    /// The URID map this host gives the UI; a plug-in instance of the same
    /// host shares it.
    LV2_URID_Map* uridMap() { return &map_; }
    int show();
    int hide();
    void cleanup();
    bool hasShowInterface() const { return show_ != nullptr; }

    const std::vector<UiCall>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }
    /// The recorded calls, one a line.
    std::string callText() const;

private:
    UiInstance() = default;
    static void write(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t format,
                      const void* buffer);
    static void touch(LV2UI_Feature_Handle handle, uint32_t port, bool grabbed);
    static int resize(LV2UI_Feature_Handle handle, int width, int height);
    static LV2_URID map(LV2_URID_Map_Handle handle, const char* uri);

    const LV2UI_Descriptor* descriptor_ = nullptr;
    LV2UI_Handle handle_ = nullptr;
    LV2UI_Widget widget_ = nullptr;
    const LV2UI_Idle_Interface* idle_ = nullptr;
    const LV2UI_Show_Interface* show_ = nullptr;
    std::vector<UiCall> calls_;
    bool insideCall_ = false;
    std::map<std::string, LV2_URID> urids_;
    LV2UI_Resize resize_{};
    LV2UI_Touch touch_{};
    LV2_URID_Map map_{};
    float scale_ = 0;
    std::vector<LV2_Options_Option> options_;
};

/// The LV2 port index of the control port of table row `row`: the first ten
/// rows at 4 to 13, the later ones from 15 on, after the notification output (14).
inline uint32_t controlPort(int32_t row) {
    return row < 10 ? 4u + static_cast<uint32_t>(row) : 15u + static_cast<uint32_t>(row - 10);
}

}  // namespace lv2uitest
