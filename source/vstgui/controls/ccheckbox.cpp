/*
 * Draws a titled check box and turns a mouse gesture into one edit of its value. The press opens
 * the edit and remembers the value, moves only switch the highlight, and the release or a cancel
 * settles the value and closes the edit. The edit count inherited from CControl doubles as the
 * "pressed" state, so each path that ends the gesture has to call endEdit().
 */
#include "vstgui/controls/ccheckbox.h"

#include <cmath>

#include "vstgui/cdrawcontext.h"

namespace VSTGUI {

namespace {
constexpr CCoord kTitleMargin = 5;
}

CCheckBox::CCheckBox(const CRect& size, IControlListener* listener, int32_t tag, UTF8StringPtr title,
                     CBitmap* bitmap, int32_t style)
    : CControl(size, listener, tag, bitmap), title(title), style(style), font(kSystemFont) {}

void CCheckBox::draw(CDrawContext* context) {
    const CRect& size = getViewSize();
    // The font must be set before the cap height is read, since the box is sized from it: a cap
    // height of 10.7 gives floor(13.2) = 13.
    context->setFont(font.get());
    // A square box as high as the capitals plus a margin, vertically centred.
    const CCoord boxSize = std::floor(context->getFontCapHeight() + 2.5);
    CRect box(size.left, size.top, size.left + boxSize, size.top + boxSize);
    // In a view 20 high, a box of 13 moves down by ceil(3.5) = 4, which keeps it on whole pixels
    // relative to the view's top.
    box.offset(1, std::ceil((size.getHeight() - boxSize) / 2));

    context->setDrawMode(kAntiAliasing);
    context->setLineWidth(1);
    context->setFillColor(boxFillColor);
    context->setFrameColor(boxFrameColor);
    context->drawRect(box, kDrawFilledAndStroked);
    if (highlight) {
        CColor c = boxFrameColor;
        c.alpha /= 2;
        context->setFrameColor(c);
        CRect inner = box;
        inner.inset(1, 1);
        context->drawRect(inner, kDrawStroked);
    }

    const float norm = getValueNormalized();
    const CCoord inset = 2;
    context->setFrameColor(checkMarkColor);
    context->setLineWidth(2);
    // Three states: exactly the middle draws a dash, anything above it a check mark, anything
    // below it nothing. A control whose range is zero reads as 0 and stays unmarked.
    if (norm == 0.5f) {
        const CCoord y = box.top + box.getHeight() / 2;
        context->drawLine(CPoint(box.left + inset, y), CPoint(box.right - inset, y));
    } else if (norm > 0.5f) {
        const CPoint a(box.left + inset, box.top + box.getHeight() / 2);
        const CPoint b(box.left + box.getWidth() / 2, box.bottom - inset);
        const CPoint c(box.right - inset, box.top + inset);
        context->drawLine(a, b);
        context->drawLine(b, c);
    }

    if (!title.empty()) {
        context->setFontColor(fontColor);
        context->setDrawMode(kAntiAliasing);
        context->drawString(title, CPoint(box.right + kTitleMargin, box.bottom - 1));
    }
    // Also records the current value as the drawn one, which isDirty() compares against.
    setDirty(false);
}

bool CCheckBox::changeValue(float v) {
    const float old = getValue();
    setValue(v);
    // Compared after clamping, so asking for 2 when the value already sits at a maximum of 1
    // counts as no change. Telling the listener is left to the caller.
    return getValue() != old;
}

CMouseEventResult CCheckBox::onMouseDown(CPoint& where, const CButtonState& buttons) {
    if (!buttons.isLeftButton()) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    // Has to come before onMouseMoved(), which ignores moves outside an edit and here sets the
    // first highlight.
    beginEdit();
    previousValue = getValue();
    return onMouseMoved(where, buttons);
}

CMouseEventResult CCheckBox::onMouseMoved(CPoint& where, const CButtonState&) {
    if (!isEditing()) return kMouseEventNotHandled;
    const bool inside = getViewSize().pointInside(where);
    if (inside != highlight) {
        highlight = inside;
        invalid();
    }
    return kMouseEventHandled;
}

CMouseEventResult CCheckBox::onMouseUp(CPoint& where, const CButtonState&) {
    if (!isEditing()) return kMouseEventHandled;
    highlight = false;
    // A release outside the box keeps the value the press found.
    const float target =
        getViewSize().pointInside(where) ? (previousValue < getMax() ? getMax() : getMin()) : previousValue;
    // The listener hears of the change before endEdit(), so the new value falls inside the
    // gesture.
    if (changeValue(target)) valueChanged();
    invalid();
    endEdit();
    return kMouseEventHandled;
}

CMouseEventResult CCheckBox::onMouseCancel() {
    if (isEditing()) {
        highlight = false;
        // A cancelled gesture restores the value found at the press, and the listener is told only
        // if it had moved since.
        if (changeValue(previousValue)) valueChanged();
        invalid();
        endEdit();
    }
    return kMouseEventHandled;
}

}  // namespace VSTGUI
