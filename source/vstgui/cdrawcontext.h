#pragma once
// Drawing on a platform's surface: rectangles, lines, text and bitmaps, with
// the current colours, line width, font and draw mode. The state (colours,
// font, clip, offset and their saved copies) lives here; each graphics
// backend derives the drawing itself (cairo with pango; Direct2D with
// DirectWrite), and the same views draw into windows and offscreen images.

#include <vector>

#include "vstgui/ccolor.h"
#include "vstgui/cfont.h"
#include "vstgui/cgeometry.h"

namespace VSTGUI {

class CBitmap;

enum CDrawModeFlags : uint32_t { kAliasing = 0, kAntiAliasing = 1 };

class CDrawMode {
public:
    CDrawMode(uint32_t mode = kAliasing) : mode(mode) {}
    bool antiAliasing() const { return (mode & kAntiAliasing) != 0; }
    bool operator==(const CDrawMode& o) const { return mode == o.mode; }

private:
    uint32_t mode;
};

enum CDrawStyle { kDrawStroked = 0, kDrawFilled, kDrawFilledAndStroked };
enum CHoriTxtAlign { kLeftText = 0, kCenterText, kRightText };

class CDrawContext {
public:
    virtual ~CDrawContext() = default;
    CDrawContext(const CDrawContext&) = delete;
    CDrawContext& operator=(const CDrawContext&) = delete;

    void setLineWidth(CCoord width) { state.lineWidth = width; }
    CCoord getLineWidth() const { return state.lineWidth; }
    void setDrawMode(CDrawMode mode) { state.drawMode = mode; }
    CDrawMode getDrawMode() const { return state.drawMode; }
    void setFillColor(const CColor& c) { state.fillColor = c; }
    CColor getFillColor() const { return state.fillColor; }
    void setFrameColor(const CColor& c) { state.frameColor = c; }
    CColor getFrameColor() const { return state.frameColor; }
    void setFontColor(const CColor& c) { state.fontColor = c; }
    CColor getFontColor() const { return state.fontColor; }
    /// Text font; a size above 0 or a style of 0 or more overrides the font's own.
    void setFont(CFontRef font, CCoord size = 0, int32_t style = -1);
    CFontRef getFont() const { return state.font; }

    /// The rectangle with its edges moved to the nearest whole device pixels
    /// (filled and stroked rectangles are drawn so). A stroke lies inside the
    /// rectangle: its outer edge runs along the edges.
    virtual void drawRect(const CRect& rect, CDrawStyle style = kDrawStroked) = 0;
    /// A line in the frame colour. Its ends go to whole device pixels, and a
    /// line an odd number of device pixels wide runs along pixel centres, so
    /// one-pixel lines are one crisp row or column wherever they were asked for.
    virtual void drawLine(const CPoint& start, const CPoint& end) = 0;
    /// A point or rectangle of the current coordinates moved to the nearest
    /// whole device pixels.
    virtual CPoint pixelAligned(const CPoint& p) const = 0;
    CRect pixelAligned(const CRect& r) const;
    /// Device pixels per unit of the current coordinates (the display scale).
    virtual CCoord devicePixelsPerUnit() const = 0;
    /// Text in the font colour, centred vertically in `rect`, aligned
    /// horizontally, clipped to `rect`.
    void drawString(const UTF8String& string, const CRect& rect, CHoriTxtAlign hAlign = kCenterText,
                    bool antialias = true);
    /// Text whose baseline starts at `point`.
    void drawString(const UTF8String& string, const CPoint& point, bool antialias = true);
    virtual CCoord getStringWidth(const UTF8String& string) = 0;
    /// Height of capital letters of the current font, in pixels.
    CCoord getFontCapHeight();
    /// Draws the bitmap at its pixel size with its top-left corner at
    /// (rect.left - offset.x, rect.top - offset.y), cropped to `rect`.
    virtual void drawBitmap(CBitmap* bitmap, const CRect& rect, const CPoint& offset = CPoint(0, 0),
                            float alpha = 1.f) = 0;

    /// Limits drawing to `rect` (intersected with the surface), its edges rounded to whole pixels.
    void setClipRect(const CRect& rect);
    CRect& getClipRect(CRect& rect) const {
        rect = state.clip;
        return rect;
    }
    void resetClipRect() { setClipRect(surfaceRect); }
    /// Moves the origin; views inside containers draw in their container's coordinates.
    void setOffset(const CPoint& offset);
    CPoint getOffset() const { return state.offset; }
    void saveGlobalState();
    void restoreGlobalState();

protected:
    /// `surfaceRect` is the area the surface shows, in units.
    explicit CDrawContext(const CRect& surfaceRect) : surfaceRect(surfaceRect) { state.clip = surfaceRect; }

    struct State {
        CCoord lineWidth = 1;
        CDrawMode drawMode;
        CColor fillColor = kWhiteCColor;
        CColor frameColor = kBlackCColor;
        CColor fontColor = kBlackCColor;
        CFontRef font = nullptr;
        CCoord fontSize = 0;
        int32_t fontStyle = 0;
        CRect clip;
        CPoint offset;
    };
    /// Makes the backend clip to state.clip (surface coordinates, bounded by
    /// the surface and aligned to whole pixels) and draw at state.offset.
    virtual void applyClip() = 0;
    /// Text clipped to and centred vertically in `rect`, or with its baseline
    /// starting at `baseline`.
    virtual void drawText(const UTF8String& string, const CRect* rect, const CPoint* baseline,
                          CHoriTxtAlign hAlign) = 0;
    /// The font to draw text with: the one set, or the fallback face and size.
    const char* fontFace() const;
    CCoord fontSize() const;
    /// The top-left corner of a text `width` × `height` large whose baseline
    /// lies `ascent` below its top: centred vertically in `rect` and aligned
    /// across it, or with its baseline starting at `baseline`.
    static CPoint textOrigin(const CRect* rect, const CPoint* baseline, CHoriTxtAlign hAlign, CCoord width,
                             CCoord height, CCoord ascent);
    /// How far a line of the current width moves off its ends' whole pixels:
    /// half a device pixel when it is an odd number of device pixels wide,
    /// so that it covers whole pixels.
    CCoord lineShift() const;

    CRect surfaceRect;
    State state;
    std::vector<State> stack;
};

}  // namespace VSTGUI
