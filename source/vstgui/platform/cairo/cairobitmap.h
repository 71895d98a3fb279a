#pragma once
// A decoded image held as a cairo image surface.

#include "vstgui/iplatform.h"

typedef struct _cairo_surface cairo_surface_t;

namespace VSTGUI {

class CairoBitmap : public IPlatformBitmap {
public:
    /// Takes over `surface`.
    explicit CairoBitmap(cairo_surface_t* surface);
    ~CairoBitmap() override;

    /// Decodes PNG bytes; null when they are not a readable PNG.
    static PlatformBitmapPtr createFromPNG(const void* data, uint32_t size) noexcept;

    CPoint getSize() const override;
    cairo_surface_t* getSurface() const { return surface; }

private:
    cairo_surface_t* surface;
};

}  // namespace VSTGUI
