/*
 * Draws shapes, text and bitmaps on a Direct2D target in view units, rounding positions to device
 * pixels first. The target's transform holds the current offset, and applyClip keeps one clip
 * pushed at a time. Text and bitmaps may push a second clip on top, which they pop before
 * returning, so the clip stack stays balanced until the destructor pops the last one. Fills,
 * strokes and text share one brush, recoloured before each use.
 */
#include "vstgui/platform/win32/d2ddrawcontext.h"

#include <cmath>

#include "vstgui/cbitmap.h"
#include "vstgui/platform/win32/wicbitmap.h"

namespace VSTGUI {
namespace Win32 {

namespace {

D2D1_RECT_F toRect(const CRect& r) {
    return D2D1::RectF(static_cast<FLOAT>(r.left), static_cast<FLOAT>(r.top), static_cast<FLOAT>(r.right),
                       static_cast<FLOAT>(r.bottom));
}

D2D1_POINT_2F toPoint(const CPoint& p) {
    return D2D1::Point2F(static_cast<FLOAT>(p.x), static_cast<FLOAT>(p.y));
}

}  // namespace

D2DDrawContext::D2DDrawContext(ID2D1RenderTarget* target, uint64_t targetId, const CRect& surfaceRect,
                               double scale)
    : CDrawContext(surfaceRect), target(target), targetId(targetId), scale(scale) {
    // Grey-scale text, as on the other platforms.
    target->SetTextAntialiasMode(D2D1_TEXT_ANTIALIAS_MODE_GRAYSCALE);
    // clipPushed is still false here, so this first call pushes without popping.
    applyClip();
}

// Direct2D wants each pushed clip popped before EndDraw, so this must run while the target is
// still drawing. The identity transform keeps this context's offset from leaking to the target's
// next user.
D2DDrawContext::~D2DDrawContext() {
    if (clipPushed) target->PopAxisAlignedClip();
    target->SetTransform(D2D1::Matrix3x2F::Identity());
}

void D2DDrawContext::applyClip() {
    // A pushed clip cannot be changed, so the old one is popped and a new one pushed.
    if (clipPushed) target->PopAxisAlignedClip();
    // The clip is set in surface coordinates, then the offset moves the views.
    target->SetTransform(D2D1::Matrix3x2F::Identity());
    CRect c = state.clip;
    c.bound(surfaceRect);
    // pixelAligned adds state.offset, but the clip is already in surface coordinates, so the
    // offset is zeroed while it is rounded. At scale 1 with offset 0.25, a clip edge at 10 would
    // otherwise become 9.75.
    const CPoint offset = state.offset;
    state.offset = CPoint(0, 0);
    c = pixelAligned(c);
    state.offset = offset;
    // A negative size becomes an empty clip, so nothing is drawn.
    if (c.getWidth() < 0 || c.getHeight() < 0) c = CRect(0, 0, 0, 0);
    target->PushAxisAlignedClip(toRect(c), D2D1_ANTIALIAS_MODE_ALIASED);
    clipPushed = true;
    // Direct2D applies the transform in force at the time of the push, so the offset must come
    // after it or the clip would move too.
    target->SetTransform(D2D1::Matrix3x2F::Translation(static_cast<FLOAT>(state.offset.x),
                                                       static_cast<FLOAT>(state.offset.y)));
}

// Rounds in device pixels, offset included, then converts back to view units. With scale 1.5,
// offset 1 and x 4: 5 * 1.5 = 7.5 rounds to 8, and 8 / 1.5 - 1 gives about 4.33.
CPoint D2DDrawContext::pixelAligned(const CPoint& p) const {
    const double x = std::round((p.x + state.offset.x) * scale) / scale - state.offset.x;
    const double y = std::round((p.y + state.offset.y) * scale) / scale - state.offset.y;
    return {x, y};
}

// The brush is made on first use and stays owned by solidBrush. The next call recolours the same
// object, so draw with it before asking for another colour. Null when creation fails; callers then
// skip the drawing.
ID2D1SolidColorBrush* D2DDrawContext::brush(const CColor& c) {
    const D2D1_COLOR_F colour = D2D1::ColorF(c.red / 255.f, c.green / 255.f, c.blue / 255.f, c.alpha / 255.f);
    if (!solidBrush) {
        if (FAILED(target->CreateSolidColorBrush(colour, solidBrush.put()))) return nullptr;
    } else {
        solidBrush->SetColor(colour);
    }
    return solidBrush.get();
}

// The target keeps this mode until it is changed, so each shape method sets it first. Text has its
// own mode, set in the constructor.
void D2DDrawContext::applyAntialias() {
    target->SetAntialiasMode(state.drawMode.antiAliasing() ? D2D1_ANTIALIAS_MODE_PER_PRIMITIVE
                                                           : D2D1_ANTIALIAS_MODE_ALIASED);
}

void D2DDrawContext::drawRect(const CRect& rect, CDrawStyle style) {
    applyAntialias();
    // Edges on whole pixels, and a stroke inside the rectangle (see the cairo
    // backend: the same rules give the same pixels).
    const CRect aligned = pixelAligned(rect);
    if (style == kDrawFilled || style == kDrawFilledAndStroked) {
        if (auto* b = brush(state.fillColor)) target->FillRectangle(toRect(aligned), b);
    }
    if (style == kDrawStroked || style == kDrawFilledAndStroked) {
        CRect r = aligned;
        // Direct2D centres a stroke on its outline, so the outline moves in by half the width. A
        // rectangle from 0 to 10 with line width 2 is outlined from 1 to 9, covering 0 to 2 and 8
        // to 10. If the line is wider than the rectangle, the stroke is dropped but the fill
        // remains.
        const CCoord half = state.lineWidth / 2;
        r.inset(half, half);
        if (r.getWidth() < 0 || r.getHeight() < 0) return;
        if (auto* b = brush(state.frameColor))
            target->DrawRectangle(toRect(r), b, static_cast<FLOAT>(state.lineWidth));
    }
}

void D2DDrawContext::drawLine(const CPoint& start, const CPoint& end) {
    applyAntialias();
    const CCoord w = state.lineWidth;
    // Added after the ends are aligned, since rounding afterwards could undo it. At scale 1, a
    // shift of 0.5 lets a one-unit line at y 3 cover exactly 3 to 4.
    const CCoord shift = lineShift();
    const CPoint a = pixelAligned(start);
    const CPoint b = pixelAligned(end);
    if (auto* br = brush(state.frameColor))
        target->DrawLine(toPoint(CPoint(a.x + shift, a.y + shift)), toPoint(CPoint(b.x + shift, b.y + shift)),
                         br, static_cast<FLOAT>(w));
}

ComPtr<IDWriteTextLayout> D2DDrawContext::layout(const std::wstring& string) {
    ComPtr<IDWriteTextLayout> result;
    IDWriteFactory* factory = writeFactory();
    if (!factory) return result;
    ComPtr<IDWriteTextFormat> format;
    const int32_t style = state.fontStyle;
    if (FAILED(factory->CreateTextFormat(
            widen(fontFace()).c_str(), nullptr,
            (style & kBoldFace) ? DWRITE_FONT_WEIGHT_BOLD : DWRITE_FONT_WEIGHT_NORMAL,
            (style & kItalicFace) ? DWRITE_FONT_STYLE_ITALIC : DWRITE_FONT_STYLE_NORMAL,
            DWRITE_FONT_STRETCH_NORMAL, static_cast<FLOAT>(fontSize()), L"en-us", format.put())))
        return result;
    format->SetWordWrapping(DWRITE_WORD_WRAPPING_NO_WRAP);
    // On failure result stays null, which both callers test, so the return code is not needed.
    factory->CreateTextLayout(string.c_str(), static_cast<UINT32>(string.size()), format.get(), 100000.f,
                              100000.f, result.put());
    return result;
}

void D2DDrawContext::drawText(const UTF8String& string, const CRect* rect, const CPoint* baseline,
                              CHoriTxtAlign hAlign) {
    if (string.empty()) return;
    const ComPtr<IDWriteTextLayout> text = layout(widen(string.getString()));
    if (!text) return;
    DWRITE_TEXT_METRICS metrics{};
    DWRITE_LINE_METRICS line{};
    UINT32 lines = 0;
    if (FAILED(text->GetMetrics(&metrics)) || FAILED(text->GetLineMetrics(&line, 1, &lines))) return;
    // The width includes trailing spaces, as in getStringWidth, so alignment and measuring agree.
    const CPoint origin = textOrigin(rect, baseline, hAlign, metrics.widthIncludingTrailingWhitespace,
                                     metrics.height, line.baseline);
    if (rect) target->PushAxisAlignedClip(toRect(*rect), D2D1_ANTIALIAS_MODE_ALIASED);
    if (auto* b = brush(state.fontColor)) target->DrawTextLayout(toPoint(origin), text.get(), b);
    // Popped under the same condition as the push, even when no brush was available, to keep the
    // clip stack balanced.
    if (rect) target->PopAxisAlignedClip();
}

CCoord D2DDrawContext::getStringWidth(const UTF8String& string) {
    const ComPtr<IDWriteTextLayout> text = layout(widen(string.getString()));
    DWRITE_TEXT_METRICS metrics{};
    // Text that cannot be laid out measures 0.
    if (!text || FAILED(text->GetMetrics(&metrics))) return 0;
    return metrics.widthIncludingTrailingWhitespace;
}

void D2DDrawContext::drawBitmap(CBitmap* bitmap, const CRect& rect, const CPoint& offset, float alpha) {
    if (!bitmap) return;
    double bitmapScale = 1.0;
    auto* picture = dynamic_cast<WicBitmap*>(bitmap->getBestRepresentation(scale, bitmapScale));
    if (!picture) return;
    ID2D1Bitmap* pixels = picture->bitmapFor(target, targetId);
    if (!pixels) return;
    // Whole-pixel placement at the picture's own scale: never resampled.
    const CRect area = pixelAligned(rect);
    // The offset selects which part of the picture shows: with rect.left 20 and offset.x 5 the
    // picture starts at 15, and the clip to area hides its first 5 units.
    const CPoint origin = pixelAligned(CPoint(rect.left - offset.x, rect.top - offset.y));
    const CPoint size = picture->getSize();
    // Pixels divided by the picture's scale give units: 200 pixels at scale 2 take 100 units,
    // which on a target of scale 2 is again 200 device pixels, one to one.
    const CRect dest(origin.x, origin.y, origin.x + size.x / bitmapScale, origin.y + size.y / bitmapScale);
    target->PushAxisAlignedClip(toRect(area), D2D1_ANTIALIAS_MODE_ALIASED);
    target->DrawBitmap(pixels, toRect(dest), alpha, D2D1_BITMAP_INTERPOLATION_MODE_NEAREST_NEIGHBOR);
    target->PopAxisAlignedClip();
}

}  // namespace Win32
}  // namespace VSTGUI
