#pragma once
// An image drawn at its own pixel size.

#include <vector>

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

    /// Adds the same picture made at `scale` times the size (2 for
    /// high-resolution screens). Sizes stay those of the picture at scale 1.
    void addRepresentation(const PlatformBitmapPtr& bitmap, double scale);
    /// The version to draw on a display with `deviceScale` device pixels per
    /// unit: the largest scale not above it (the picture at scale 1 without
    /// others); `scale` receives its scale.
    IPlatformBitmap* getBestRepresentation(double deviceScale, double& scale) const;

    /// Draws unscaled with its top-left corner at the top-left of `rect` (moved
    /// back by `offset`), cropped to `rect`; parts of `rect` outside the image
    /// are left alone.
    virtual void draw(CDrawContext* context, const CRect& rect, const CPoint& offset = CPoint(0, 0),
                      float alpha = 1.f);

private:
    struct Representation {
        PlatformBitmapPtr bitmap;
        double scale;
    };
    PlatformBitmapPtr platformBitmap;
    std::vector<Representation> representations;
};

}  // namespace VSTGUI
