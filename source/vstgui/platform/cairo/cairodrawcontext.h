#pragma once
// Drawing through cairo, text through pango: windows on X11 and offscreen
// images.

#include <memory>

#include "vstgui/cdrawcontext.h"

typedef struct _cairo cairo_t;
typedef struct _PangoLayout PangoLayout;

namespace VSTGUI {

class CairoDrawContext : public CDrawContext {
public:
    /// Draws through `cr` (not owned); `surfaceRect` is the area the surface
    /// shows. The caller's clip and transform (such as the display scale)
    /// stay in force underneath.
    CairoDrawContext(cairo_t* cr, const CRect& surfaceRect);
    ~CairoDrawContext() override;
    /// A context on a one-pixel scratch surface of its own, for measuring text.
    static std::unique_ptr<CDrawContext> createForMeasuring();

    void drawRect(const CRect& rect, CDrawStyle style = kDrawStroked) override;
    void drawLine(const CPoint& start, const CPoint& end) override;
    CPoint pixelAligned(const CPoint& p) const override;
    using CDrawContext::pixelAligned;
    CCoord devicePixelsPerUnit() const override;
    CCoord getStringWidth(const UTF8String& string) override;
    void drawBitmap(CBitmap* bitmap, const CRect& rect, const CPoint& offset = CPoint(0, 0),
                    float alpha = 1.f) override;

private:
    void applyClip() override;
    void drawText(const UTF8String& string, const CRect* rect, const CPoint* baseline,
                  CHoriTxtAlign hAlign) override;
    /// A pango layout of `string` in the current font (the caller unrefs it).
    PangoLayout* createLayout(const UTF8String& string);
    void setSourceColor(const CColor& c);
    void applyAntialias();

    cairo_t* cr;
    bool ownsCairo = false;  ///< cr and its surface were made for this context
};

}  // namespace VSTGUI
