#include "vstgui/controls/cslider.h"

#include "vstgui/cdrawcontext.h"

namespace VSTGUI {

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
    if (rangeHandle <= 0) return getValueNormalized();
    // The pointer's pixel centre maps onto the handle range.
    const CRect& r = getViewSize();
    const CCoord pos = horizontal() ? where.x - r.left : where.y - r.top;
    float v = static_cast<float>((pos + 0.5) / rangeHandle);
    return inverse() ? 1.f - v : v;
}

CMouseEventResult CSlider::onMouseDown(CPoint& where, const CButtonState& buttons) {
    if (!(buttons & kLButton)) return kMouseEventNotHandled;
    if (checkDefaultValue(buttons)) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    startValue = getValue();
    beginEdit();
    return onMouseMoved(where, buttons);
}

CMouseEventResult CSlider::onMouseMoved(CPoint& where, const CButtonState& buttons) {
    if (!isEditing()) return kMouseEventNotHandled;
    if (buttons.isLeftButton()) {
        setValueNormalized(valueAt(where));
        if (isDirty()) {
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
        endEdit();
    }
    return kMouseEventHandled;
}

bool CSlider::onWheel(const CPoint&, const float& distance, const CButtonState&) {
    if (!getMouseEnabled()) return false;
    // The wheel moves the value towards the top, or the right for horizontal sliders.
    float d = distance;
    if ((horizontal() && (style & kRight)) || (!horizontal() && (style & kTop))) d = -d;
    setValueNormalized(getValueNormalized() + d * getWheelInc());
    if (isDirty()) {
        invalid();
        beginEdit();
        valueChanged();
        endEdit();
    }
    return true;
}

}  // namespace VSTGUI
