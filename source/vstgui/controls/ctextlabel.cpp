/*
 * Keeps one string and paints it over the background; with kNoDrawStyle set nothing is painted,
 * yet the dirty flag is still cleared so idle passes stop invalidating it.
 */
#include "vstgui/controls/ctextlabel.h"

namespace VSTGUI {

CTextLabel::CTextLabel(const CRect& size, UTF8StringPtr text, CBitmap* background, int32_t style)
    : CParamDisplay(size, background, style), text(text) {}

void CTextLabel::setText(const UTF8String& newText) {
    if (text == newText) return;
    text = newText;
    setDirty(true);
}

void CTextLabel::draw(CDrawContext* context) {
    if (!(style & kNoDrawStyle)) {
        drawBack(context);
        drawPlatformText(context, text);
    }
    setDirty(false);
}

}  // namespace VSTGUI
