#pragma once
// A decoded image held as a bitmap of the Windows imaging component, and the
// Direct2D bitmap made from it for the render target that draws it.

#include <cstdint>

#include "vstgui/iplatform.h"
#include "vstgui/platform/win32/d2dsupport.h"

namespace VSTGUI {
namespace Win32 {

class WicBitmap : public IPlatformBitmap {
public:
    /// Decodes PNG bytes into premultiplied BGRA; null when they are not a
    /// readable PNG.
    static PlatformBitmapPtr createFromPNG(const void* data, uint32_t size) noexcept;

    CPoint getSize() const override { return CPoint(width, height); }
    /// The picture as a bitmap of the render target numbered `targetId`
    /// (made on first use and kept while that target draws it).
    ID2D1Bitmap* bitmapFor(ID2D1RenderTarget* target, uint64_t targetId);

private:
    ComPtr<IWICBitmap> pixels;
    UINT width = 0;
    UINT height = 0;
    uint64_t cachedTarget = 0;
    ComPtr<ID2D1Bitmap> cached;
};

/// A new number for a render target, never handed out before: bitmaps made
/// for one target are never drawn by another.
uint64_t newRenderTargetId();

}  // namespace Win32
}  // namespace VSTGUI
