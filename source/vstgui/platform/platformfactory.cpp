// The platform of this build: windows and timers on X11 (xcb), images through cairo.

#include <cstdint>

#include "vstgui/iplatform.h"
#include "vstgui/platform/cairo/cairobitmap.h"
#include "vstgui/platform/cairo/cairodrawcontext.h"
#include "vstgui/platform/x11/x11frame.h"
#include "vstgui/platform/x11/x11timer.h"

namespace VSTGUI {

namespace {

// Holds no state: its const methods check or convert their arguments and pass the work to the X11
// and cairo classes, so the one shared instance serves all callers.
class X11PlatformFactory : public IPlatformFactory {
public:
    std::unique_ptr<IPlatformFrame> createFrame(IPlatformFrameCallback* callback, const CRect& size,
                                                void* parent, PlatformType type,
                                                IPlatformFrameConfig* config) const override {
        if (type != PlatformType::kX11EmbedWindowID) return nullptr;
        // A run loop supplied through the config wins. A null config, or one of another type,
        // makes the dynamic_cast null, and the shared loop is used instead.
        SharedPointer<X11::IRunLoop> runLoop;
        if (auto* x11Config = dynamic_cast<X11::FrameConfig*>(config)) runLoop = x11Config->runLoop;
        if (!runLoop) runLoop = X11::RunLoop::get();
        // The parent pointer carries a window id, not an address. It goes through uintptr_t
        // because a pointer cannot be static_cast to an integer.
        const auto window = static_cast<xcb_window_t>(reinterpret_cast<uintptr_t>(parent));
        return X11::Frame::create(callback, size, window, runLoop);
    }

    std::unique_ptr<IPlatformTimer> createTimer(IPlatformTimerCallback* callback) const override {
        return std::make_unique<X11::Timer>(callback);
    }

    PlatformBitmapPtr createBitmapFromMemory(const void* ptr, uint32_t memSize) const noexcept override {
        return CairoBitmap::createFromPNG(ptr, memSize);
    }

    double getDisplayScale() const override { return X11::displayScaleFromResources(); }

    // The returned context owns its cairo_t and scratch surface, so it depends on no window and
    // can outlive them all.
    std::unique_ptr<CDrawContext> createMeasuringContext() const override {
        return CairoDrawContext::createForMeasuring();
    }
};

}  // namespace

// Never destroyed: windows and timers may still be closed while the process exits.
const IPlatformFactory& getPlatformFactory() {
    static const auto* factory = new X11PlatformFactory;
    return *factory;
}

}  // namespace VSTGUI
