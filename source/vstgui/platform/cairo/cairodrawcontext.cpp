#include "vstgui/platform/cairo/cairodrawcontext.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>

#include "vstgui/cbitmap.h"
#include "vstgui/platform/cairo/cairobitmap.h"

namespace VSTGUI {

namespace {

PangoFontDescription* makeFontDescription(const char* face, CCoord size, int32_t style) {
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, face);
    pango_font_description_set_absolute_size(desc, size * PANGO_SCALE);
    pango_font_description_set_weight(desc, (style & kBoldFace) ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(desc, (style & kItalicFace) ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    return desc;
}

}  // namespace

// Two cairo save levels: the outer keeps the caller's clip and transform, the
// inner is replaced whenever this context's clip or offset changes.
CairoDrawContext::CairoDrawContext(cairo_t* cr, const CRect& surfaceRect)
    : CDrawContext(surfaceRect), cr(cr) {
    cairo_save(cr);
    cairo_save(cr);
    applyClip();
}

CairoDrawContext::~CairoDrawContext() {
    cairo_restore(cr);
    cairo_restore(cr);
    if (ownsCairo) {
        cairo_surface_t* surface = cairo_get_target(cr);
        cairo_surface_reference(surface);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
}

std::unique_ptr<CDrawContext> CairoDrawContext::createForMeasuring() {
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    cairo_surface_destroy(scratch);  // cr holds it
    auto context = std::make_unique<CairoDrawContext>(cr, CRect(0, 0, 1, 1));
    context->ownsCairo = true;
    return context;
}

void CairoDrawContext::applyClip() {
    cairo_restore(cr);
    cairo_save(cr);
    // Clips are aligned to whole pixels, as axis-aligned clips of other
    // platforms are: a view never bleeds half a pixel into its neighbour.
    CRect c = state.clip;
    c.bound(surfaceRect);
    c = pixelAligned(c);
    cairo_rectangle(cr, c.left, c.top, c.getWidth(), c.getHeight());
    cairo_clip(cr);
    cairo_translate(cr, state.offset.x, state.offset.y);
}

CPoint CairoDrawContext::pixelAligned(const CPoint& p) const {
    double x = p.x, y = p.y;
    cairo_user_to_device(cr, &x, &y);
    x = std::round(x);
    y = std::round(y);
    cairo_device_to_user(cr, &x, &y);
    return {x, y};
}

CCoord CairoDrawContext::devicePixelsPerUnit() const {
    double dx = 1.0, dy = 0.0;
    cairo_user_to_device_distance(cr, &dx, &dy);
    return std::hypot(dx, dy);
}

void CairoDrawContext::setSourceColor(const CColor& c) {
    cairo_set_source_rgba(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0, c.alpha / 255.0);
}

void CairoDrawContext::applyAntialias() {
    cairo_set_antialias(cr, state.drawMode.antiAliasing() ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

void CairoDrawContext::drawRect(const CRect& rect, CDrawStyle style) {
    applyAntialias();
    // Edges on whole pixels: fills end at a pixel's edge, and a stroke of a
    // whole number of pixels covers whole pixels, not two half-lit rows.
    const CRect aligned = pixelAligned(rect);
    if (style == kDrawFilled || style == kDrawFilledAndStroked) {
        setSourceColor(state.fillColor);
        cairo_rectangle(cr, aligned.left, aligned.top, aligned.getWidth(), aligned.getHeight());
        cairo_fill(cr);
    }
    if (style == kDrawStroked || style == kDrawFilledAndStroked) {
        CRect r = aligned;
        const CCoord half = state.lineWidth / 2;
        r.inset(half, half);
        if (r.getWidth() < 0 || r.getHeight() < 0) return;
        setSourceColor(state.frameColor);
        cairo_set_line_width(cr, state.lineWidth);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
        cairo_rectangle(cr, r.left, r.top, r.getWidth(), r.getHeight());
        cairo_stroke(cr);
    }
}

void CairoDrawContext::drawLine(const CPoint& start, const CPoint& end) {
    applyAntialias();
    // The ends go to whole pixels; a line an odd number of device pixels wide
    // then runs along pixel centres, so that a one-pixel line lights one row
    // or column of pixels fully instead of two by half.
    const CCoord w = state.lineWidth;
    const CCoord shift = lineShift();
    const CPoint a = pixelAligned(start);
    const CPoint b = pixelAligned(end);
    setSourceColor(state.frameColor);
    cairo_set_line_width(cr, w);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_move_to(cr, a.x + shift, a.y + shift);
    cairo_line_to(cr, b.x + shift, b.y + shift);
    cairo_stroke(cr);
}

void CairoDrawContext::drawText(const UTF8String& string, const CRect* rect, const CPoint* baseline,
                                CHoriTxtAlign hAlign) {
    if (string.empty()) return;
    PangoLayout* layout = createLayout(string);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    const double width = static_cast<double>(logical.width) / PANGO_SCALE;
    const double height = static_cast<double>(logical.height) / PANGO_SCALE;
    const double ascent = static_cast<double>(pango_layout_get_baseline(layout)) / PANGO_SCALE;

    cairo_save(cr);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(pango_layout_get_context(layout), options);
    cairo_font_options_destroy(options);
    pango_layout_context_changed(layout);
    if (rect) {
        cairo_rectangle(cr, rect->left, rect->top, rect->getWidth(), rect->getHeight());
        cairo_clip(cr);
    }
    const CPoint origin = textOrigin(rect, baseline, hAlign, width, height, ascent);
    setSourceColor(state.fontColor);
    cairo_move_to(cr, origin.x, origin.y);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
    g_object_unref(layout);
}

PangoLayout* CairoDrawContext::createLayout(const UTF8String& string) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* desc = makeFontDescription(fontFace(), fontSize(), state.fontStyle);
    pango_layout_set_font_description(layout, desc);  // the layout keeps a copy
    pango_font_description_free(desc);
    pango_layout_set_text(layout, string.data(), -1);
    return layout;
}

CCoord CairoDrawContext::getStringWidth(const UTF8String& string) {
    PangoLayout* layout = createLayout(string);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    g_object_unref(layout);
    return static_cast<CCoord>(logical.width) / PANGO_SCALE;
}

void CairoDrawContext::drawBitmap(CBitmap* bitmap, const CRect& rect, const CPoint& offset, float alpha) {
    if (!bitmap) return;
    double bitmapScale = 1.0;
    auto* platform =
        dynamic_cast<CairoBitmap*>(bitmap->getBestRepresentation(devicePixelsPerUnit(), bitmapScale));
    if (!platform || !platform->getSurface()) return;
    cairo_save(cr);
    // Whole-pixel placement and cropping keep the image sharp: drawn at its
    // own scale, a picture is never resampled.
    const CRect area = pixelAligned(rect);
    cairo_rectangle(cr, area.left, area.top, area.getWidth(), area.getHeight());
    cairo_clip(cr);
    const CPoint origin = pixelAligned(CPoint(rect.left - offset.x, rect.top - offset.y));
    cairo_translate(cr, origin.x, origin.y);
    cairo_scale(cr, 1.0 / bitmapScale, 1.0 / bitmapScale);
    cairo_set_source_surface(cr, platform->getSurface(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
}

}  // namespace VSTGUI
