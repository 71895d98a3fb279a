/*
 * Plays the host for an LV2 UI library: it loads the library, instantiates its first descriptor
 * with a chosen set of features, and records what the UI calls back. Each instance passes its own
 * address as controller and feature handle, so the static callbacks find their way back to it and
 * append to one list of calls in order. A flag raised around most calls into the UI marks writes
 * and touches made during them, which lets a test tell an echo of the host's call from a user's
 * action. The library must be opened before an instance is created from it.
 */
#include "Lv2UiHost.h"

#include <dlfcn.h>
#include <lv2/atom/atom.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

namespace lv2uitest {

// A write of 0.5 to port 3 reads "write 3 0.500000", since to_string prints six decimals.
std::string describe(const UiCall& call) {
    std::string text;
    switch (call.kind) {
        case UiCall::kWrite:
            text = "write " + std::to_string(call.port) + " " + std::to_string(call.value);
            break;
        case UiCall::kTouch:
            text = "touch " + std::to_string(call.port);
            break;
        case UiCall::kRelease:
            text = "release " + std::to_string(call.port);
            break;
        case UiCall::kResize:
            text = "resize " + std::to_string(call.width) + "x" + std::to_string(call.height);
            break;
    }
    return call.insideHostCall ? text + " (inside a host call)" : text;
}

std::unique_ptr<UiLibrary> UiLibrary::open(const std::string& path, std::string& error) {
    std::unique_ptr<UiLibrary> library(new UiLibrary);
    // Kept in memory after dlclose, as hosts keep UI libraries: the toolkit's
    // process-lifetime objects (its run loop, the platform) stay reachable,
    // so that leak checkers see only real leaks.
    library->handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!library->handle_) {
        error = dlerror();
        return nullptr;
    }
    library->function_ =
        reinterpret_cast<LV2UI_DescriptorFunction>(dlsym(library->handle_, "lv2ui_descriptor"));
    if (!library->function_) {
        error = "no lv2ui_descriptor in " + path;
        return nullptr;
    }
    library->descriptor_ = library->function_(0);
    if (!library->descriptor_) {
        error = "lv2ui_descriptor(0) is null";
        return nullptr;
    }
    return library;
}

UiLibrary::~UiLibrary() {
    // The handle is null when dlopen failed; the later failures in open() also end here and give
    // back the handle they had.
    if (handle_) dlclose(handle_);
}

// Descriptors are numbered from 0 without gaps, so the first null ends the count.
uint32_t UiLibrary::descriptorCount() const {
    uint32_t n = 0;
    while (function_ && function_(n)) ++n;
    return n;
}

std::unique_ptr<UiInstance> UiInstance::create(const UiLibrary& library, const HostOptions& options,
                                               std::string& error) {
    std::unique_ptr<UiInstance> ui(new UiInstance);
    ui->descriptor_ = library.descriptor();
    // These structs live in the instance, not on the stack, because the UI may keep the pointers
    // and call through them long after create() returns. The instance is on the heap, so its
    // address stays valid when the unique_ptr moves.
    ui->resize_ = {ui.get(), &UiInstance::resize};
    ui->touch_ = {ui.get(), &UiInstance::touch};
    ui->map_ = {ui.get(), &UiInstance::map};
    ui->scale_ = options.scaleFactor;
    // A factor of zero or less leaves the option out, so the UI sees a host that states no scale.
    if (options.scaleFactor > 0) {
        ui->options_.push_back({LV2_OPTIONS_INSTANCE, 0, map(ui.get(), LV2_UI__scaleFactor), sizeof(float),
                                map(ui.get(), LV2_ATOM__Float), &ui->scale_});
    }
    // The zeroed entry ends the array for the UI. It has to be added before data() is taken below,
    // since a later push_back could move the array.
    ui->options_.push_back({LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr});

    // The window id itself travels in the data pointer; it is not the address of an id.
    const LV2_Feature parentFeature{LV2_UI__parent,
                                    reinterpret_cast<void*>(static_cast<uintptr_t>(options.parent))};
    const LV2_Feature resizeFeature{LV2_UI__resize, &ui->resize_};
    const LV2_Feature touchFeature{LV2_UI__touch, &ui->touch_};
    const LV2_Feature mapFeature{LV2_URID__map, &ui->map_};
    const LV2_Feature optionsFeature{LV2_OPTIONS__options, ui->options_.data()};
    const LV2_Feature idleFeature{LV2_UI__idleInterface, nullptr};
    std::vector<const LV2_Feature*> features{&mapFeature, &optionsFeature, &idleFeature};
    if (options.parent) features.push_back(&parentFeature);
    if (options.resize) features.push_back(&resizeFeature);
    if (options.touch) features.push_back(&touchFeature);
    // The UI walks the list up to this null. The optional features before it are left out entirely
    // when not asked for, so a test can try a host that lacks them.
    features.push_back(nullptr);

    ui->insideCall_ = true;
    ui->handle_ = ui->descriptor_->instantiate(ui->descriptor_, options.pluginUri.c_str(), "/nonexistent/",
                                               &UiInstance::write, ui.get(), &ui->widget_, features.data());
    ui->insideCall_ = false;
    // The early return destroys the instance, and its cleanup() does nothing because there is no
    // handle. When the idle interface is missing, further down, the handle exists and the UI's own
    // cleanup does run.
    if (!ui->handle_) {
        error = "instantiate() refused";
        return nullptr;
    }
    if (ui->descriptor_->extension_data) {
        ui->idle_ =
            static_cast<const LV2UI_Idle_Interface*>(ui->descriptor_->extension_data(LV2_UI__idleInterface));
        ui->show_ =
            static_cast<const LV2UI_Show_Interface*>(ui->descriptor_->extension_data(LV2_UI__showInterface));
    }
    if (!ui->idle_) {
        error = "no idle interface";
        return nullptr;
    }
    return ui;
}

UiInstance::~UiInstance() { cleanup(); }

// Clearing the handle makes a second call harmless, so a test may clean up early and the
// destructor will not do it again.
void UiInstance::cleanup() {
    if (!handle_) return;
    insideCall_ = true;
    descriptor_->cleanup(handle_);
    insideCall_ = false;
    handle_ = nullptr;
}

// The flag is not raised here, so writes made while the UI handles its events count as the user's.
// After cleanup() the answer is 1, which in LV2 means the UI is closed.
int UiInstance::idle() { return handle_ ? idle_->idle(handle_) : 1; }

// Turns the UI at least once, even for 0 ms, and carries on whatever idle() returns. With 100 ms
// the turns fall near 0, 33, 66 and 99.
void UiInstance::run(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do {
        idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(33));
    } while (std::chrono::steady_clock::now() < end);
}

void UiInstance::portEvent(uint32_t port, float value) {
    insideCall_ = true;
    // Format 0 is LV2's plain float for a control port. The value is a local, valid only during
    // the call.
    descriptor_->port_event(handle_, port, sizeof value, 0, &value);
    insideCall_ = false;
}

void UiInstance::portEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
    insideCall_ = true;
    descriptor_->port_event(handle_, port, size, format, buffer);
    insideCall_ = false;
}

// Needs a UI with the show interface: create() insists only on idle and leaves show_ null
// otherwise.
int UiInstance::show() {
    insideCall_ = true;
    const int result = show_->show(handle_);
    insideCall_ = false;
    return result;
}

int UiInstance::hide() {
    insideCall_ = true;
    const int result = show_->hide(handle_);
    insideCall_ = false;
    return result;
}

std::string UiInstance::callText() const {
    std::string text;
    for (const UiCall& c : calls_) text += describe(c) + "\n";
    return text;
}

void UiInstance::write(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t format,
                       const void* buffer) {
    auto* ui = static_cast<UiInstance*>(controller);
    UiCall call{UiCall::kWrite};
    call.port = port;
    // Anything but one float in format 0 is recorded as not a number.
    if (size == sizeof(float) && format == 0 && buffer) {
        std::memcpy(&call.value, buffer, sizeof(float));
    } else {
        // NaN equals nothing, so a test that compares the value cannot take a malformed write for
        // a good one.
        call.value = std::nanf("");
    }
    call.insideHostCall = ui->insideCall_;
    ui->calls_.push_back(call);
}

void UiInstance::touch(LV2UI_Feature_Handle handle, uint32_t port, bool grabbed) {
    auto* ui = static_cast<UiInstance*>(handle);
    UiCall call{grabbed ? UiCall::kTouch : UiCall::kRelease};
    call.port = port;
    call.insideHostCall = ui->insideCall_;
    ui->calls_.push_back(call);
}

int UiInstance::resize(LV2UI_Feature_Handle handle, int width, int height) {
    auto* ui = static_cast<UiInstance*>(handle);
    UiCall call{UiCall::kResize};
    call.width = width;
    call.height = height;
    // The size a UI gives while it is made is what ui:resize is for.
    call.insideHostCall = false;
    ui->calls_.push_back(call);
    // Zero tells the UI that the resize was accepted, though here it is only recorded.
    return 0;
}

LV2_URID UiInstance::map(LV2_URID_Map_Handle handle, const char* uri) {
    auto& urids = static_cast<UiInstance*>(handle)->urids_;
    const auto it = urids.find(uri);
    if (it != urids.end()) return it->second;
    // Ids count up from 1 because 0 is not a valid URID. Entries are not removed here, so the size
    // gives a fresh id: with a scale factor set, its key gets 1 and the float type 2.
    const auto id = static_cast<LV2_URID>(urids.size() + 1);
    urids.emplace(uri, id);
    return id;
}

}  // namespace lv2uitest
