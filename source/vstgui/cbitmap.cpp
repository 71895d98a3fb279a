#include "vstgui/cbitmap.h"

#include "vstgui/cdrawcontext.h"

namespace VSTGUI {

void CBitmap::draw(CDrawContext* context, const CRect& rect, const CPoint& offset, float alpha) {
    if (context) context->drawBitmap(this, rect, offset, alpha);
}

}  // namespace VSTGUI
