/*
 * Draws the slider and turns pointer and wheel input into value changes. A drag runs from
 * onMouseDown, which opens the edit and remembers the start value, through onMouseMoved to
 * onMouseUp or onMouseCancel, which close it; the edit state decides whether a move, release or
 * cancel has any effect. During a drag the value comes either from the pointer position or, once
 * Shift has been involved, from the travel since an anchor. The wheel makes a complete edit of its
 * own.
 */
#include "vstgui/controls/cslider.h"

#include "vstgui/cdrawcontext.h"

namespace VSTGUI {

// The cast comes before the subtraction, so the difference is not taken in int32_t and cannot
// overflow there.
CSlider::CSlider(const CRect& size, IControlListener* listener, int32_t tag, int32_t iMinPos, int32_t iMaxPos,
                 CBitmap* /*handle*/, CBitmap* background, const CPoint& /*offset*/, int32_t style)
    : CControl(size, listener, tag, background),
      style(style),
      rangeHandle(static_cast<CCoord>(iMaxPos) - iMinPos) {}

void CSlider::draw(CDrawContext* context) {
    CRect r = getViewSize();
    if (drawStyle & kDrawBack) {
        context->setDrawMode(kAntiAliasing);
        context->setFillColor(backColor);
        context->drawRect(r, kDrawFilled);
    }
    if (drawStyle & kDrawValue) {
        // The bar lies inside the frame when one is drawn.
        CRect bar = r;
        if (drawStyle & kDrawFrame) bar.inset(frameWidth, frameWidth);
        float v = getValueNormalized();
        if (drawStyle & kDrawInverted) v = 1.f - v;
        if (drawStyle & kDrawValueFromCenter) {
            if (horizontal()) {
                // The middle is taken before an edge is moved, since it depends on both. For a bar
                // from 0 to 100 and v = 0.25, right becomes 25 and left 50; normalize then swaps
                // them.
                const CCoord mid = bar.left + bar.getWidth() / 2;
                bar.right = bar.left + bar.getWidth() * v;
                bar.left = mid;
            } else {
                const CCoord mid = bar.top + bar.getHeight() / 2;
                bar.top = bar.bottom - bar.getHeight() * v;
                bar.bottom = mid;
            }
            bar.normalize();
        } else if (horizontal()) {
            if (style & kRight) {
                bar.left = bar.right - bar.getWidth() * v;
            } else {
                bar.right = bar.left + bar.getWidth() * v;
            }
        } else {
            if (style & kTop) {
                bar.bottom = bar.top + bar.getHeight() * v;
            } else {
                bar.top = bar.bottom - bar.getHeight() * v;
            }
        }
        // A bar thinner than half a pixel is left out, so a value at the empty end draws nothing.
        if (bar.getWidth() >= 0.5 && bar.getHeight() >= 0.5) {
            context->setDrawMode(kAliasing);
            context->setFillColor(valueColor);
            context->drawRect(bar, kDrawFilled);
        }
    }
    if ((drawStyle & kDrawFrame) && frameWidth > 0) {
        context->setDrawMode(kAntiAliasing);
        context->setLineWidth(frameWidth);
        context->setFrameColor(frameColor);
        context->drawRect(r, kDrawStroked);
    }
    setDirty(false);
}

float CSlider::valueAt(const CPoint& where) const {
    // An empty or reversed range leaves the value as it is and avoids a division by zero.
    if (rangeHandle <= 0) return getValueNormalized();
    // The pointer's pixel centre maps onto the handle range.
    float v = static_cast<float>((pointerPos(where) + 0.5) / rangeHandle);
    // With a range of 100, position 24 gives 24.5 / 100 = 0.245, or 0.755 when inverse.
    return inverse() ? 1.f - v : v;
}

CCoord CSlider::pointerPos(const CPoint& where) const {
    const CRect& r = getViewSize();
    return horizontal() ? where.x - r.left : where.y - r.top;
}

CMouseEventResult CSlider::onMouseDown(CPoint& where, const CButtonState& buttons) {
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    // Tested before beginEdit, because after this return no release arrives to end an edit.
    if (checkDefaultValue(buttons)) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    startValue = getValue();
    // With Shift held from the start the value does not jump to the pointer:
    // it moves from where it is, a tenth as fast.
    fine = (buttons & kShift) != 0;
    relative = fine;
    anchorPos = lastPos = pointerPos(where);
    anchorValue = getValueNormalized();
    beginEdit();
    // The press counts as the first move: without Shift the value jumps to the pointer at once,
    // with Shift the travel is still 0.
    return onMouseMoved(where, buttons);
}

CMouseEventResult CSlider::onMouseMoved(CPoint& where, const CButtonState& buttons) {
    if (!isEditing()) return kMouseEventNotHandled;
    if (buttons.isLeftButton()) {
        const CCoord pos = pointerPos(where);
        const bool nowFine = (buttons & kShift) != 0;
        if (nowFine != fine) {
            // Shift went down or up since the last move: the value goes on from
            // where it is, relative to the last position, at the new speed.
            fine = nowFine;
            relative = true;
            // Anchoring at the last position rather than the current one makes the travel of this
            // very move count, at the new speed.
            anchorPos = lastPos;
            anchorValue = getValueNormalized();
        }
        lastPos = pos;
        const float before = getValue();
        if (!relative) {
            setValueNormalized(valueAt(where));
        } else if (rangeHandle > 0) {
            // Over a range of 100, 20 pixels of travel change the value by 0.2, or by 0.02 with
            // Shift.
            double delta = (pos - anchorPos) / rangeHandle * (fine ? kFineFactor : 1.0);
            if (inverse()) delta = -delta;
            // Each result starts from the anchor value, so rounding does not build up from move to
            // move.
            setValueNormalized(static_cast<float>(anchorValue + delta));
        }
        if (getValue() != before) {
            valueChanged();
            invalid();
        }
    }
    return kMouseEventHandled;
}

CMouseEventResult CSlider::onMouseUp(CPoint&, const CButtonState&) {
    if (isEditing()) endEdit();
    return kMouseEventHandled;
}

CMouseEventResult CSlider::onMouseCancel() {
    if (isEditing()) {
        value = startValue;
        if (isDirty()) {
            valueChanged();
            invalid();
        }
        // The edit ends even when there was nothing to restore, to match the beginEdit of the
        // press.
        endEdit();
    }
    return kMouseEventHandled;
}

bool CSlider::onWheel(const CPoint&, const float& distance, const CButtonState& buttons) {
    if (!getMouseEnabled()) return false;
    // The wheel moves the value towards the top, or the right for horizontal
    // sliders; with Shift held in steps a tenth as large.
    float d = distance;
    // This is not inverse(): pointer positions grow downwards while wheel steps go upwards, so the
    // vertical case flips for kTop instead of kBottom.
    if ((horizontal() && (style & kRight)) || (!horizontal() && (style & kTop))) d = -d;
    const float step = (buttons & kShift) ? getWheelInc() * static_cast<float>(kFineFactor) : getWheelInc();
    setValueNormalized(getValueNormalized() + d * step);
    // The edit opens only after a change is found, so a step that changes nothing does not produce
    // an empty edit.
    if (isDirty()) {
        invalid();
        beginEdit();
        valueChanged();
        endEdit();
    }
    return true;
}

}  // namespace VSTGUI
