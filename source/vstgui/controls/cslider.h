#pragma once
// Horizontal and vertical sliders. Without bitmaps they draw a background, a
// value bar and a frame (see setDrawStyle). A left-button drag sets the value
// from the pointer position; with Shift held the value moves a tenth as far as
// the pointer, from where it was when Shift went down (no jump). The wheel
// steps it (a tenth of a step with Shift); control-click and double-click set
// the default.

#include "vstgui/ccolor.h"
#include "vstgui/controls/ccontrol.h"

namespace VSTGUI {

/// Style bits of sliders: orientation and the edge the value grows from.
enum CSliderStyle : int32_t {
    kHorizontal = 1 << 0,
    kVertical = 1 << 1,
    kLeft = 1 << 2,    ///< horizontal: value 0 at the left edge
    kRight = 1 << 3,   ///< horizontal: value 0 at the right edge
    kTop = 1 << 4,     ///< vertical: value 0 at the top edge
    kBottom = 1 << 5,  ///< vertical: value 0 at the bottom edge
};

class CSlider : public CControl {
public:
    enum DrawStyle : int32_t {
        kDrawFrame = 1 << 0,
        kDrawBack = 1 << 1,
        kDrawValue = 1 << 2,
        kDrawValueFromCenter = 1 << 3,
        kDrawInverted = 1 << 4,
    };

    /// `iMinPos` to `iMaxPos` is the range, in pixels, over which the pointer
    /// moves the value from one end to the other. Handle and background
    /// bitmaps are not drawn by this toolkit and must be none.
    CSlider(const CRect& size, IControlListener* listener, int32_t tag, int32_t iMinPos, int32_t iMaxPos,
            CBitmap* handle, CBitmap* background, const CPoint& offset, int32_t style);

    void setDrawStyle(int32_t val) { drawStyle = val; }
    int32_t getDrawStyle() const { return drawStyle; }
    void setFrameWidth(CCoord width) { frameWidth = width; }
    CCoord getFrameWidth() const { return frameWidth; }
    void setFrameColor(const CColor& c) { frameColor = c; }
    CColor getFrameColor() const { return frameColor; }
    void setBackColor(const CColor& c) { backColor = c; }
    CColor getBackColor() const { return backColor; }
    void setValueColor(const CColor& c) { valueColor = c; }
    CColor getValueColor() const { return valueColor; }
    int32_t getStyle() const { return style; }

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseCancel() override;
    bool onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) override;

private:
    bool horizontal() const { return (style & kHorizontal) != 0; }
    /// True when the value grows towards the left or the top of the screen.
    bool inverse() const {
        return (horizontal() && (style & kRight)) || (!horizontal() && (style & kBottom));
    }
    /// The normalized value under the pointer (unclamped).
    float valueAt(const CPoint& where) const;
    /// The pointer's distance from the left (horizontal) or top edge.
    CCoord pointerPos(const CPoint& where) const;

    /// How much slower the value moves with Shift held.
    static constexpr double kFineFactor = 0.1;

    int32_t style;
    CCoord rangeHandle;
    int32_t drawStyle = 0;
    CCoord frameWidth = 1;
    CColor frameColor = kGreyCColor;
    CColor backColor = kBlackCColor;
    CColor valueColor = kWhiteCColor;
    float startValue = 0.f;
    // The drag: once Shift has been held, the value follows the pointer's travel
    // from the anchor instead of its position.
    bool fine = false;
    bool relative = false;
    CCoord anchorPos = 0;
    CCoord lastPos = 0;
    double anchorValue = 0;
};

class CHorizontalSlider : public CSlider {
public:
    CHorizontalSlider(const CRect& size, IControlListener* listener, int32_t tag, int32_t iMinPos,
                      int32_t iMaxPos, CBitmap* handle, CBitmap* background,
                      const CPoint& offset = CPoint(0, 0), int32_t style = kLeft)
        : CSlider(size, listener, tag, iMinPos, iMaxPos, handle, background, offset, style | kHorizontal) {}
};

class CVerticalSlider : public CSlider {
public:
    CVerticalSlider(const CRect& size, IControlListener* listener, int32_t tag, int32_t iMinPos,
                    int32_t iMaxPos, CBitmap* handle, CBitmap* background,
                    const CPoint& offset = CPoint(0, 0), int32_t style = kBottom)
        : CSlider(size, listener, tag, iMinPos, iMaxPos, handle, background, offset, style | kVertical) {}
};

}  // namespace VSTGUI
