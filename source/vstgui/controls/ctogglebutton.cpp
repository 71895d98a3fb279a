/*
 * Draws a two-state button and turns a left press and release into one edit. The press opens the
 * edit, and either the release or a cancel closes it. In between, the open edit is what makes
 * moves and the release count, while pressedInside just tracks the frame's look.
 */
#include "vstgui/controls/ctogglebutton.h"

#include "vstgui/cdrawcontext.h"

namespace VSTGUI {

CToggleButton::CToggleButton(const CRect& size, IControlListener* listener, int32_t tag,
                             UTF8StringPtr offTitle, UTF8StringPtr onTitle)
    : CControl(size, listener, tag), offTitle(offTitle), onTitle(onTitle), font(kSystemFont) {}

void CToggleButton::draw(CDrawContext* context) {
    const CRect& r = getViewSize();
    const bool on = isOn();
    context->setDrawMode(kAntiAliasing);
    context->setFillColor(on ? onFillColor : offFillColor);
    context->drawRect(r, kDrawFilled);
    context->setFrameColor(frameColor);
    context->setLineWidth(pressedInside ? 2 : 1);
    context->drawRect(r, kDrawStroked);
    context->setLineWidth(1);

    const UTF8String& title = on ? onTitle : offTitle;
    if (!title.empty()) {
        context->setFont(font.get());
        context->setFontColor(on ? onFontColor : fontColor);
        context->drawString(title, r, kCenterText, true);
    }
    setDirty(false);
}

CMouseEventResult CToggleButton::onMouseDown(CPoint& where, const CButtonState& buttons) {
    if (!buttons.isLeftButton()) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    beginEdit();
    // Shows the wide frame at once; beginEdit must come first, since onMouseMoved ignores the
    // pointer outside an edit.
    return onMouseMoved(where, buttons);
}

CMouseEventResult CToggleButton::onMouseMoved(CPoint& where, const CButtonState&) {
    if (!isEditing()) return kMouseEventNotHandled;
    const bool inside = getViewSize().pointInside(where);
    if (inside != pressedInside) {
        pressedInside = inside;
        invalid();
    }
    return kMouseEventHandled;
}

CMouseEventResult CToggleButton::onMouseUp(CPoint& where, const CButtonState&) {
    if (!isEditing()) return kMouseEventHandled;
    pressedInside = false;
    if (getViewSize().pointInside(where)) {
        // The exact middle counts as off: in a range of 0 to 1, 0.5 goes to 1 and 0.6 to 0.
        // setValue does not inform the listener, so valueChanged follows, before endEdit.
        setValue(isOn() ? getMin() : getMax());
        valueChanged();
    }
    invalid();
    endEdit();
    return kMouseEventHandled;
}

CMouseEventResult CToggleButton::onMouseCancel() {
    // Ends the edit with the value untouched.
    if (isEditing()) {
        pressedInside = false;
        invalid();
        endEdit();
    }
    return kMouseEventHandled;
}

}  // namespace VSTGUI
