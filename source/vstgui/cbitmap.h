#pragma once
// An image drawn at its own pixel size.

#include "vstgui/cgeometry.h"
#include "vstgui/iplatform.h"

namespace VSTGUI {

class CDrawContext;

class CBitmap : public CBaseObject {
public:
    /// Wraps a decoded image (see IPlatformFactory::createBitmapFromMemory).
    explicit CBitmap(const PlatformBitmapPtr& platformBitmap) : platformBitmap(platformBitmap) {}

    CCoord getWidth() const { return platformBitmap ? platformBitmap->getSize().x : 0; }
    CCoord getHeight() const { return platformBitmap ? platformBitmap->getSize().y : 0; }
    IPlatformBitmap* getPlatformBitmap() const { return platformBitmap.get(); }

    /// Draws unscaled with its top-left corner at the top-left of `rect` (moved
    /// back by `offset`), cropped to `rect`; parts of `rect` outside the image
    /// are left alone.
    virtual void draw(CDrawContext* context, const CRect& rect, const CPoint& offset = CPoint(0, 0),
                      float alpha = 1.f);

private:
    PlatformBitmapPtr platformBitmap;
};

}  // namespace VSTGUI
