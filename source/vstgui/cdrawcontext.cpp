/*
 * Keeps the drawing state and does arithmetic for the backends, which do the drawing. Changes of
 * clip or offset and restored states end in applyClip() so that the backend follows; both
 * drawString() forms go to the backend's drawText(), for which textOrigin() can work out the
 * position.
 */
#include "vstgui/cdrawcontext.h"

#include <cmath>
#include <cstdint>

namespace VSTGUI {

namespace {

// Used when no font was set or the shared fonts are not set up.
constexpr const char* kFallbackFace = "Arial";
constexpr CCoord kFallbackSize = 12;

}  // namespace

void CDrawContext::setFont(CFontRef font, CCoord size, int32_t style) {
    state.font = font;
    // With neither a size nor a font this stores 0, which fontSize() later turns into 12.
    state.fontSize = size > 0 ? size : (font ? font->getSize() : 0);
    state.fontStyle = style >= 0 ? style : (font ? font->getStyle() : 0);
}

const char* CDrawContext::fontFace() const {
    return state.font && !state.font->getName().empty() ? state.font->getName().data() : kFallbackFace;
}

CCoord CDrawContext::fontSize() const { return state.fontSize > 0 ? state.fontSize : kFallbackSize; }

CPoint CDrawContext::textOrigin(const CRect* rect, const CPoint* baseline, CHoriTxtAlign hAlign, CCoord width,
                                CCoord height, CCoord ascent) {
    // Without rect the baseline must be given. In a rect, a text 40 wide centred between 10 and
    // 110 starts at 10 + (100 - 40) / 2 = 40.
    if (!rect) return {baseline->x, baseline->y - ascent};
    CCoord x = rect->left;
    if (hAlign == kCenterText) x = rect->left + (rect->getWidth() - width) / 2;
    if (hAlign == kRightText) x = rect->right - width;
    return {x, rect->top + (rect->getHeight() - height) / 2};
}

CCoord CDrawContext::lineShift() const {
    const CCoord scale = devicePixelsPerUnit();
    const CCoord devicePixels = state.lineWidth * scale;
    const bool odd = std::fabs(devicePixels - std::round(devicePixels)) < 1e-6 &&
                     static_cast<int64_t>(std::round(devicePixels)) % 2 == 1;
    return odd ? 0.5 / scale : 0.0;
}

CRect CDrawContext::pixelAligned(const CRect& r) const {
    const CPoint topLeft = pixelAligned(CPoint(r.left, r.top));
    const CPoint bottomRight = pixelAligned(CPoint(r.right, r.bottom));
    return {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

void CDrawContext::setClipRect(const CRect& rect) {
    // The clip is given in the current (offset) coordinates and kept in surface coordinates.
    state.clip = rect;
    state.clip.offset(state.offset.x, state.offset.y);
    applyClip();
}

void CDrawContext::setOffset(const CPoint& offset) {
    // The clip stays where it was on the surface, since it is not kept relative to the offset.
    state.offset = offset;
    applyClip();
}

void CDrawContext::saveGlobalState() { stack.push_back(state); }

void CDrawContext::restoreGlobalState() {
    // A restore without a matching save changes nothing.
    if (stack.empty()) return;
    state = stack.back();
    stack.pop_back();
    applyClip();
}

void CDrawContext::drawString(const UTF8String& string, const CRect& rect, CHoriTxtAlign hAlign, bool) {
    drawText(string, &rect, nullptr, hAlign);
}

void CDrawContext::drawString(const UTF8String& string, const CPoint& point, bool) {
    drawText(string, nullptr, &point, kLeftText);
}

CCoord CDrawContext::getFontCapHeight() {
    // Capital letters of common sans faces are about 0.72 of the em size.
    return fontSize() * 0.72;
}

}  // namespace VSTGUI
