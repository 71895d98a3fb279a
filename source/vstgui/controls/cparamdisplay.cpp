/*
 * Paints the display in two steps: drawBack lays down the background, and drawPlatformText insets
 * the view rectangle and passes it to drawTextIn, which CTextEdit calls directly with a rectangle
 * of its own.
 */
#include "vstgui/controls/cparamdisplay.h"

#include "vstgui/cbitmap.h"

namespace VSTGUI {

CParamDisplay::CParamDisplay(const CRect& size, CBitmap* background, int32_t style)
    : CControl(size, nullptr, -1, background), style(style), fontID(kNormalFont) {}

void CParamDisplay::drawBack(CDrawContext* context) {
    // A bitmap replaces both fill and frame, and because it is tested first it is drawn even when
    // the view is transparent.
    if (getBackground()) {
        getBackground()->draw(context, getViewSize());
        return;
    }
    if (getTransparency()) return;
    context->setDrawMode(kAliasing);
    context->setFillColor(backColor);
    context->drawRect(getViewSize(), kDrawFilled);
    // A width of 0 also leaves the frame out, whatever the style says.
    if (!(style & kNoFrame) && frameWidth > 0) {
        context->setLineWidth(frameWidth);
        context->setFrameColor(frameColor);
        context->drawRect(getViewSize(), kDrawStroked);
    }
}

void CParamDisplay::drawPlatformText(CDrawContext* context, const UTF8String& text) {
    if (style & kNoTextStyle) return;
    CRect r = getViewSize();
    r.inset(textInset.x, textInset.y);
    drawTextIn(context, text, r);
}

void CParamDisplay::drawTextIn(CDrawContext* context, const UTF8String& text, const CRect& rect) {
    context->setDrawMode(kAntiAliasing);
    context->setFont(fontID.get());
    context->setFontColor(fontColor);
    context->drawString(text, rect, horiTxtAlign, true);
}

}  // namespace VSTGUI
