/*
 * Decodes a PNG held in memory into a cairo surface by feeding cairo through a read callback, and
 * wraps the result in a bitmap that owns the surface.
 */
#include "vstgui/platform/cairo/cairobitmap.h"

#include <cairo.h>

#include <cstring>
#include <new>

namespace VSTGUI {

namespace {

struct ByteReader {
    const unsigned char* data;
    uint32_t size;
    uint32_t pos;
};

cairo_status_t readBytes(void* closure, unsigned char* out, unsigned int length) {
    auto* r = static_cast<ByteReader*>(closure);
    // Since pos never passes size, the subtraction can't wrap, as pos + length could. With size
    // 100 and pos 90, a request for 20 bytes fails.
    if (length > r->size - r->pos) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, r->data + r->pos, length);
    r->pos += length;
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

CairoBitmap::CairoBitmap(cairo_surface_t* surface) : surface(surface) {}

CairoBitmap::~CairoBitmap() {
    if (surface) cairo_surface_destroy(surface);
}

PlatformBitmapPtr CairoBitmap::createFromPNG(const void* data, uint32_t size) noexcept {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!data || size < sizeof(kSignature) || std::memcmp(data, kSignature, sizeof(kSignature)) != 0)
        return nullptr;
    ByteReader reader{static_cast<const unsigned char*>(data), size, 0};
    cairo_surface_t* s = cairo_image_surface_create_from_png_stream(readBytes, &reader);
    // Cairo reports failure through an error surface, not a null pointer, so the status decides.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    auto* bitmap = new (std::nothrow) CairoBitmap(s);
    if (!bitmap) {
        // Without a bitmap to own it, the surface has to be released here.
        cairo_surface_destroy(s);
        return nullptr;
    }
    return owned<IPlatformBitmap>(bitmap);
}

CPoint CairoBitmap::getSize() const {
    return {static_cast<double>(cairo_image_surface_get_width(surface)),
            static_cast<double>(cairo_image_surface_get_height(surface))};
}

}  // namespace VSTGUI
