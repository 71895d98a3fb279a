/*
 * Keeps a window's picture in an image surface and copies changed parts of it to the X window. Two
 * regions in device pixels carry the state: `dirty` is what the views must redraw, `shown` is what
 * the window must receive from the buffer. invalidRect adds to the first, drawDirty redraws it and
 * moves it to the second, and show copies that and empties it. So drawDirty has to run before show
 * for a change to appear.
 */
#include <cairo-xcb.h>
#include <cairo.h>

#include <cmath>

#include "vstgui/platform/cairo/cairodrawcontext.h"
#include "vstgui/platform/x11/x11frame.h"

namespace VSTGUI {
namespace X11 {

// `window` must already be set. Nothing held before is freed, so later size changes go through
// resize. After false, destroy still has surfaces and regions to free.
bool BufferedWindow::create(xcb_connection_t* conn, xcb_visualtype_t* visual, const CPoint& devicePixels,
                            double unitScale) {
    size = devicePixels;
    scale = unitScale;
    const int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
    backBuffer = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    windowSurface = cairo_xcb_surface_create(conn, window, visual, w, h);
    dirty = cairo_region_create();
    shown = cairo_region_create();
    return cairo_surface_status(backBuffer) == CAIRO_STATUS_SUCCESS &&
           cairo_surface_status(windowSurface) == CAIRO_STATUS_SUCCESS;
}

bool BufferedWindow::resize(xcb_connection_t* conn, xcb_visualtype_t* visual, const CPoint& devicePixels,
                            double unitScale) {
    if (windowSurface) {
        // Finishing cuts the surface's tie to the X window even if something else still holds a
        // reference to it.
        cairo_surface_finish(windowSurface);
        cairo_surface_destroy(windowSurface);
        windowSurface = nullptr;
    }
    if (backBuffer) cairo_surface_destroy(backBuffer);
    size = devicePixels;
    scale = unitScale;
    const int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
    backBuffer = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    windowSurface = cairo_xcb_surface_create(conn, window, visual, w, h);
    // Areas recorded for the old size mean nothing now, and the new buffer starts blank, so
    // everything is marked for redrawing.
    cairo_region_subtract(dirty, dirty);
    cairo_region_subtract(shown, shown);
    const cairo_rectangle_int_t all{0, 0, w, h};
    cairo_region_union_rectangle(dirty, &all);
    return cairo_surface_status(backBuffer) == CAIRO_STATUS_SUCCESS &&
           cairo_surface_status(windowSurface) == CAIRO_STATUS_SUCCESS;
}

// The cairo surface goes before the X window it draws on.
void BufferedWindow::destroy(xcb_connection_t* conn) {
    if (windowSurface) {
        cairo_surface_finish(windowSurface);
        cairo_surface_destroy(windowSurface);
    }
    if (backBuffer) cairo_surface_destroy(backBuffer);
    if (dirty) cairo_region_destroy(dirty);
    if (shown) cairo_region_destroy(shown);
    if (window) xcb_destroy_window(conn, window);
    *this = BufferedWindow();
}

void BufferedWindow::invalidRect(const CRect& rect) {
    if (!dirty) return;
    // Whole device pixels that the rectangle touches, inside the window.
    const int l = std::max(0, static_cast<int>(std::floor(rect.left * scale)));
    // Example: at scale 1.5, units 10 to 20.5 give pixels 15 to 31. A rectangle wholly outside the
    // window ends up empty and is dropped below.
    const int t = std::max(0, static_cast<int>(std::floor(rect.top * scale)));
    const int r = std::min(static_cast<int>(size.x), static_cast<int>(std::ceil(rect.right * scale)));
    const int b = std::min(static_cast<int>(size.y), static_cast<int>(std::ceil(rect.bottom * scale)));
    if (r <= l || b <= t) return;
    const cairo_rectangle_int_t area{l, t, r - l, b - t};
    cairo_region_union_rectangle(dirty, &area);
}

// Takes device pixels, not units. The views are not redrawn, since the buffer still holds their
// picture: with a 200 by 100 buffer, a 100 by 100 area at (150, 50) is cut to 50 by 50.
void BufferedWindow::expose(int x, int y, int w, int h) {
    if (!shown) return;
    // A window made larger than its buffer by someone else keeps its
    // background beyond the buffer; only the buffer's pixels are copied.
    const cairo_rectangle_int_t area{x, y, w, h};
    const cairo_rectangle_int_t buffer{0, 0, static_cast<int>(size.x), static_cast<int>(size.y)};
    cairo_region_t* exposed = cairo_region_create_rectangle(&area);
    cairo_region_intersect_rectangle(exposed, &buffer);
    cairo_region_union(shown, exposed);
    cairo_region_destroy(exposed);
}

namespace {

// The rectangles are device pixels, so this must come before any cairo_scale on the context.
void clipToRegion(cairo_t* cr, cairo_region_t* region) {
    const int n = cairo_region_num_rectangles(region);
    for (int i = 0; i < n; ++i) {
        cairo_rectangle_int_t r;
        cairo_region_get_rectangle(region, i, &r);
        cairo_rectangle(cr, r.x, r.y, r.width, r.height);
    }
    cairo_clip(cr);
}

}  // namespace

void BufferedWindow::drawDirty(const std::function<void(CDrawContext*, const CRect&)>& draw) {
    if (!dirty || cairo_region_is_empty(dirty)) return;
    cairo_region_t* region = cairo_region_copy(dirty);
    // Emptied before drawing, so that what a view invalidates while it draws stays recorded for
    // the next pass.
    cairo_region_subtract(dirty, region);
    cairo_rectangle_int_t e;
    cairo_region_get_extents(region, &e);
    cairo_t* cr = cairo_create(backBuffer);
    clipToRegion(cr, region);
    // Views draw in units; the device pixels come from the scale.
    cairo_scale(cr, scale, scale);
    {
        CairoDrawContext context(cr, CRect(0, 0, size.x / scale, size.y / scale));
        // The views get the bounding box of the region: squares of 10 pixels at (0, 0) and (90,
        // 90) give 0 to 100, or 0 to 50 units at scale 2. The clip keeps the pixels between them
        // as they were.
        draw(&context, CRect(e.x / scale, e.y / scale, (e.x + e.width) / scale, (e.y + e.height) / scale));
    }
    cairo_destroy(cr);
    cairo_region_union(shown, region);
    cairo_region_destroy(region);
}

void BufferedWindow::show() {
    if (!shown || cairo_region_is_empty(shown)) return;
    cairo_surface_flush(backBuffer);
    cairo_t* cr = cairo_create(windowSurface);
    clipToRegion(cr, shown);
    // Replaces the window's pixels instead of blending over them.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, backBuffer, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(windowSurface);
    cairo_region_subtract(shown, shown);
}

}  // namespace X11
}  // namespace VSTGUI
