/*
 * Paints a view into a cairo image surface through the same drawRect path that containers use,
 * then lets callers read pixels or save a PNG. Both render functions share one helper and differ
 * only in which view coordinate lands on the image's corner.
 */
#include "vstgui/offscreen/offscreenimage.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "vstgui/platform/cairo/cairodrawcontext.h"

namespace VSTGUI {

// Sizes below 1 are raised to 1, so an empty view still gets a one-pixel image.
OffscreenImage::OffscreenImage(int width, int height)
    : surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, std::max(1, width), std::max(1, height))) {}

OffscreenImage::~OffscreenImage() {
    if (surface_) cairo_surface_destroy(surface_);
}

OffscreenImage::OffscreenImage(OffscreenImage&& other) noexcept : surface_(other.surface_) {
    other.surface_ = nullptr;
}

OffscreenImage& OffscreenImage::operator=(OffscreenImage&& other) noexcept {
    // The old surface moves to `other`, whose destructor releases it.
    std::swap(surface_, other.surface_);
    return *this;
}

int OffscreenImage::width() const { return cairo_image_surface_get_width(surface_); }
int OffscreenImage::height() const { return cairo_image_surface_get_height(surface_); }

CColor OffscreenImage::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width() || y >= height()) return kBlackCColor;
    // Cairo requires a flush before its pixel memory is read directly.
    cairo_surface_flush(surface_);
    const unsigned char* row =
        cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
    // RGB24 keeps one pixel in 32 bits with red above green above blue: 0x00336699 gives 0x33,
    // 0x66, 0x99.
    const uint32_t p = reinterpret_cast<const uint32_t*>(row)[x];
    return CColor(static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p));
}

bool OffscreenImage::writePNG(const std::string& path) const {
    return cairo_surface_write_to_png(surface_, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

namespace {

void draw(OffscreenImage& image, CView* view, const CPoint& origin) {
    // The inner block destroys the drawing context before the cairo_t it draws with.
    cairo_t* cr = cairo_create(image.surface());
    {
        CairoDrawContext context(cr, CRect(0, 0, image.width(), image.height()));
        // For a view at (30, 40) with that corner as origin, the offset is (-30, -40), so the
        // corner is drawn at (0, 0).
        context.setOffset(CPoint(-origin.x, -origin.y));
        context.setClipRect(view->getViewSize());
        view->drawRect(&context, view->getViewSize());
    }
    cairo_destroy(cr);
    cairo_surface_flush(image.surface());
}

}  // namespace

OffscreenImage renderOffscreen(CView* view) {
    const CRect& r = view->getViewSize();
    OffscreenImage image(static_cast<int>(std::ceil(r.getWidth())),
                         static_cast<int>(std::ceil(r.getHeight())));
    draw(image, view, r.getTopLeft());
    return image;
}

void renderInto(OffscreenImage& image, CView* view) { draw(image, view, CPoint(0, 0)); }

}  // namespace VSTGUI
