/*
 * Decodes PNG bytes once into a bitmap in memory, then makes a Direct2D copy when a target first
 * draws it. Only one such copy is kept, keyed by the target's number, so alternating between two
 * targets rebuilds it each time.
 */
#include "vstgui/platform/win32/wicbitmap.h"

#include <cstring>
#include <new>

namespace VSTGUI {
namespace Win32 {

// Numbers start at 1, so the initial cachedTarget of 0 matches no target.
uint64_t newRenderTargetId() {
    static uint64_t next = 0;
    return ++next;
}

PlatformBitmapPtr WicBitmap::createFromPNG(const void* data, uint32_t size) noexcept {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The size is tested before memcmp, so a short buffer is never read past its end.
    if (!data || size < sizeof kSignature || std::memcmp(data, kSignature, sizeof kSignature) != 0)
        return nullptr;
    IWICImagingFactory* factory = imagingFactory();
    if (!factory) return nullptr;
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    ComPtr<IWICFormatConverter> converter;
    auto* raw = new (std::nothrow) WicBitmap;
    if (!raw) return nullptr;
    // Owned before the steps that can fail, so the early return releases it. Each step needs the
    // result of earlier ones, and the chain stops at the first failure.
    auto bitmap = owned(raw);
    // The stream reads the caller's bytes in place; the pixels are copied out
    // (cache on load) before they go.
    if (FAILED(factory->CreateStream(stream.put())) ||
        FAILED(stream->InitializeFromMemory(static_cast<BYTE*>(const_cast<void*>(data)), size)) ||
        FAILED(factory->CreateDecoder(GUID_ContainerFormatPng, nullptr, decoder.put())) ||
        FAILED(decoder->Initialize(stream.get(), WICDecodeMetadataCacheOnDemand)) ||
        FAILED(decoder->GetFrame(0, frame.put())) ||
        FAILED(factory->CreateFormatConverter(converter.put())) ||
        FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone,
                                     nullptr, 0.0, WICBitmapPaletteTypeCustom)) ||
        FAILED(
            factory->CreateBitmapFromSource(converter.get(), WICBitmapCacheOnLoad, bitmap->pixels.put())) ||
        FAILED(bitmap->pixels->GetSize(&bitmap->width, &bitmap->height)) || bitmap->width == 0 ||
        bitmap->height == 0)
        return nullptr;
    return bitmap;
}

// The returned pointer belongs to cached and lasts until a call with another targetId replaces it.
// After a failure cached is null, so the next call tries again.
ID2D1Bitmap* WicBitmap::bitmapFor(ID2D1RenderTarget* target, uint64_t targetId) {
    if (!cached || cachedTarget != targetId) {
        cached.reset();
        if (FAILED(target->CreateBitmapFromWicBitmap(pixels.get(), nullptr, cached.put()))) return nullptr;
        cachedTarget = targetId;
    }
    return cached.get();
}

}  // namespace Win32
}  // namespace VSTGUI
