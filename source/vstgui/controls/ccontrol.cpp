/*
 * Keeps a control's value within its range and reports user edits to the listener. Setters store
 * silently, while gestures call beginEdit(), valueChanged() and endEdit() in that order. Dirtiness
 * is derived partly from the value last drawn, so a silent change still leads to a repaint.
 */
#include "vstgui/controls/ccontrol.h"

#include "vstgui/cbitmap.h"

namespace VSTGUI {

CControl::CControl(const CRect& size, IControlListener* listener, int32_t tag, CBitmap* background)
    : CView(size), listener(listener), tag(tag), background(background) {}

void CControl::setValue(float val) {
    if (val < getMin()) {
        val = getMin();
    } else if (val > getMax()) {
        val = getMax();
    }
    value = val;
}

void CControl::setValueNormalized(float val) {
    if (val > 1.f) {
        val = 1.f;
    } else if (val < 0.f) {
        val = 0.f;
    }
    // With a range of 10 to 30, 0.25 becomes 20 × 0.25 + 10 = 15.
    setValue(getRange() * val + getMin());
}

float CControl::getValueNormalized() const {
    const float range = getRange();
    // A zero range would divide by zero, so it reads as 0.
    return range == 0.f ? 0.f : (value - getMin()) / range;
}

void CControl::setTag(int32_t val) {
    // The listener is called while the old tag is still readable, and again once the new one is
    // set.
    if (listener) listener->controlTagWillChange(this);
    tag = val;
    if (listener) listener->controlTagDidChange(this);
}

void CControl::beginEdit() {
    if (++editing == 1 && listener) listener->controlBeginEdit(this);
}

void CControl::endEdit() {
    // A surplus endEdit() is ignored, so the count cannot go negative and swallow the next
    // gesture's start.
    if (editing == 0) return;
    if (--editing == 0 && listener) listener->controlEndEdit(this);
}

void CControl::valueChanged() {
    if (listener) listener->valueChanged(this);
}

void CControl::bounceValue() {
    // setMin() and setMax() do not touch the value; this brings it back in after the range has
    // shrunk.
    if (value > getMax()) {
        value = getMax();
    } else if (value < getMin()) {
        value = getMin();
    }
}

bool CControl::checkDefaultValue(CButtonState button) {
    if (!button.isLeftButton()) return false;
    if (button.getModifierState() != kControl && !button.isDoubleClick()) return false;
    const float def = getDefaultValue();
    if (def != getValue()) {
        beginEdit();
        setValue(def);
        valueChanged();
        endEdit();
        invalid();
    }
    // True even when nothing changed, because the click was still a default-value gesture.
    return true;
}

bool CControl::isDirty() const { return drawnValue != value || CView::isDirty(); }

void CControl::setDirty(bool state) {
    CView::setDirty(state);
    // When marked dirty, the drawn value is moved off the current one: a value of 0.3 stores -0.7,
    // so the comparison in isDirty() differs.
    drawnValue = state ? value - 1.f : value;
}

}  // namespace VSTGUI
