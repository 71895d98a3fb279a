// The platform of the Windows build: windows and timers through Win32,
// drawing through Direct2D and DirectWrite, images through the Windows
// imaging component.

#include <cstdint>
#include <utility>

#include "vstgui/iplatform.h"
#include "vstgui/platform/win32/wicbitmap.h"
#include "vstgui/platform/win32/win32frame.h"
#include "vstgui/platform/win32/win32timer.h"

namespace VSTGUI {

namespace {

/// Holds a render target between BeginDraw and EndDraw for as long as a
/// context on it lives (a base constructed before the context and destroyed
/// after it).
struct DrawingTarget {
    explicit DrawingTarget(Win32::ComPtr<ID2D1RenderTarget> t) : target(std::move(t)) { target->BeginDraw(); }
    ~DrawingTarget() { target->EndDraw(); }
    Win32::ComPtr<ID2D1RenderTarget> target;
};

/// A context that measures text on a small render target of its own.
class MeasuringContext : private DrawingTarget, public Win32::D2DDrawContext {
public:
    MeasuringContext(Win32::ComPtr<ID2D1RenderTarget> t, uint64_t id)
        : DrawingTarget(std::move(t)),
          D2DDrawContext(DrawingTarget::target.get(), id, CRect(0, 0, 1, 1), 1.0) {}
};

class Win32PlatformFactory : public IPlatformFactory {
public:
    std::unique_ptr<IPlatformFrame> createFrame(IPlatformFrameCallback* callback, const CRect& size,
                                                void* parent, PlatformType type,
                                                IPlatformFrameConfig*) const override {
        if (type != PlatformType::kHWND) return nullptr;
        return Win32::Frame::create(callback, size, static_cast<HWND>(parent));
    }

    std::unique_ptr<IPlatformTimer> createTimer(IPlatformTimerCallback* callback) const override {
        return std::make_unique<Win32::Timer>(callback);
    }

    PlatformBitmapPtr createBitmapFromMemory(const void* ptr, uint32_t memSize) const noexcept override {
        return Win32::WicBitmap::createFromPNG(ptr, memSize);
    }

    double getDisplayScale() const override { return Win32::systemDisplayScale(); }

    std::unique_ptr<CDrawContext> createMeasuringContext() const override {
        // Text is measured by layouts, which need no drawing: a one-pixel
        // bitmap target is enough.
        IWICImagingFactory* imaging = Win32::imagingFactory();
        ID2D1Factory* d2d = Win32::d2dFactory();
        if (!imaging || !d2d) return nullptr;
        Win32::ComPtr<IWICBitmap> pixels;
        Win32::ComPtr<ID2D1RenderTarget> target;
        if (FAILED(imaging->CreateBitmap(1, 1, GUID_WICPixelFormat32bppPBGRA, WICBitmapCacheOnLoad,
                                         pixels.put())) ||
            FAILED(
                d2d->CreateWicBitmapRenderTarget(pixels.get(), D2D1::RenderTargetProperties(), target.put())))
            return nullptr;
        return std::make_unique<MeasuringContext>(target, Win32::newRenderTargetId());
    }
};

}  // namespace

// Never destroyed: windows and timers may still be closed while the process exits.
const IPlatformFactory& getPlatformFactory() {
    static const auto* factory = new Win32PlatformFactory;
    return *factory;
}

}  // namespace VSTGUI
