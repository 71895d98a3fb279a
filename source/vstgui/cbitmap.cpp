/*
 * Keeps one picture at several resolutions and picks among them for the display.
 */
#include "vstgui/cbitmap.h"

#include "vstgui/cdrawcontext.h"

namespace VSTGUI {

void CBitmap::addRepresentation(const PlatformBitmapPtr& bitmap, double scale) {
    if (bitmap && scale > 1.0) representations.push_back({bitmap, scale});
}

IPlatformBitmap* CBitmap::getBestRepresentation(double deviceScale, double& scale) const {
    IPlatformBitmap* best = platformBitmap.get();
    scale = 1.0;
    for (const Representation& r : representations) {
        // At device scale 1.5 a version at 2 is passed over and the base picture stays; the tiny
        // tolerance admits a 2 when the device scale was computed as 1.9999999999.
        if (r.scale <= deviceScale + 1e-9 && r.scale > scale) {
            best = r.bitmap.get();
            scale = r.scale;
        }
    }
    return best;
}

void CBitmap::draw(CDrawContext* context, const CRect& rect, const CPoint& offset, float alpha) {
    if (context) context->drawBitmap(this, rect, offset, alpha);
}

}  // namespace VSTGUI
