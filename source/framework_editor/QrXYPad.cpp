/*
 * Draws a grid with a puck that shows two parameters at once, and turns mouse drags into edits of
 * both. A press begins an edit on each axis that may be changed, moves pass through setValues to
 * the editor, and a release or cancel ends the edits that were begun. The shown values are read
 * from the editor at each draw, and refresh asks for a repaint only when they differ from those
 * last drawn. Once Shift has been used in a drag, movement counts from an anchor instead of
 * placing the puck under the pointer.
 */
#include "QrXYPad.h"

#include <algorithm>
#include <cmath>

#include "framework_editor/EditorPalette.h"
#include "framework_editor/QrEditor.h"
#include "vstgui/cdrawcontext.h"

using namespace VSTGUI;

namespace quorelle {
namespace {

double clamp01(double v) { return v < 0.0 ? 0.0 : std::min(1.0, v); }

// How much slower the values move with Shift held.
constexpr double kFineFactor = 0.1;
// The readout's distance from the pad's edges.
constexpr CCoord kReadoutMargin = 4;

}  // namespace

QrXYPad::QrXYPad(const CRect& rect, QrEditor* editor) : CView(rect), editor(editor) {
    setTransparency(false);
}

void QrXYPad::setParams(int32_t xId, int32_t yId) {
    xParamId = xId;
    yParamId = yId;
    setDirty(true);
}

void QrXYPad::setReadout(CTextLabel* label) {
    readout = label;
    if (!readout) return;
    readout->setVisible(false);
    readout->setMouseEnabled(false);
}

double QrXYPad::xValue() const { return clamp01(editor ? editor->shownNormalized(xParamId) : 0.5); }
double QrXYPad::yValue() const { return clamp01(editor ? editor->shownNormalized(yParamId) : 0.5); }

void QrXYPad::refresh() {
    if (xValue() != drawnX || yValue() != drawnY) setDirty(true);
}

CRect QrXYPad::valueArea() const {
    // The pad's whole pixels: at 0 and 1 the puck lies on them exactly.
    const CRect r = getViewSize();
    // The area holds the positions the puck's centre may take. A pad from 10.4 to 110.7 has whole
    // pixels from 11 to 110; half a puck then comes off each side.
    CRect area(std::ceil(r.left), std::ceil(r.top), std::floor(r.right), std::floor(r.bottom));
    area.inset(kPuckSize / 2, kPuckSize / 2);
    return area;
}

CRect QrXYPad::puckRect(double xn, double yn) const {
    const CRect r = getViewSize();
    const CRect area = valueArea();
    const double cx = area.left + area.getWidth() * clamp01(xn);
    // Screen y grows downwards, so 1 lies at the top of the area and 0 at the bottom.
    const double cy = area.bottom - area.getHeight() * clamp01(yn);
    // Whole pixels keep the puck crisp; the pad's fractional edges must not cut it.
    const double left = std::clamp(std::round(cx - kPuckSize / 2), std::ceil(r.left),
                                   std::max(std::ceil(r.left), std::floor(r.right) - kPuckSize));
    // std::clamp needs its lower bound not to exceed its upper one. The max ensures that in a pad
    // smaller than the puck, which then starts at the pad's first whole pixel.
    const double top = std::clamp(std::round(cy - kPuckSize / 2), std::ceil(r.top),
                                  std::max(std::ceil(r.top), std::floor(r.bottom) - kPuckSize));
    return CRect(left, top, left + kPuckSize, top + kPuckSize);
}

void QrXYPad::draw(CDrawContext* context) {
    const CRect r = getViewSize();
    context->setDrawMode(kAntiAliasing);
    context->setFillColor(kColorPadBack);
    context->drawRect(r, kDrawFilled);

    context->setFrameColor(kColorPadGrid);
    context->setLineWidth(1);
    for (int i = 1; i <= 7; ++i) {
        // Seven lines at eighths make 8 by 8 cells: in a pad 200 wide they lie 25, 50 and so on up
        // to 175 from the left.
        const double x = r.left + ((r.right - r.left) * i) * 0.125;
        context->drawLine(CPoint(x, r.top), CPoint(x, r.bottom));
        const double y = r.top + ((r.bottom - r.top) * i) * 0.125;
        context->drawLine(CPoint(r.left, y), CPoint(r.right, y));
    }
    context->setFrameColor(kColorFrame);
    context->drawRect(r, kDrawStroked);

    // Kept for refresh, which compares the editor's values with what is really on screen.
    drawnX = xValue();
    drawnY = yValue();
    const CRect puck = puckRect(drawnX, drawnY);
    context->setFillColor(kColorPuck);
    context->drawRect(puck, kDrawFilled);
    context->setFrameColor(kWhiteCColor);
    context->drawRect(puck, kDrawStroked);
    setDirty(false);
}

CMouseEventResult QrXYPad::onMouseDown(CPoint& where, const CButtonState& buttons) {
    dragging = true;
    currentX = xValue();
    currentY = yValue();
    // With Shift held from the start the puck does not jump to the pointer.
    fine = (buttons & kShift) != 0;
    relative = fine;
    anchor = last = where;
    anchorX = currentX;
    anchorY = currentY;
    // An axis whose parameter follows a reported value stays where it is.
    xEditing = editor && xParamId >= 0 && !editor->isFollowing(xParamId);
    yEditing = editor && yParamId >= 0 && !editor->isFollowing(yParamId);
    if (xEditing) editor->beginParamEdit(xParamId);
    if (yEditing) editor->beginParamEdit(yParamId);
    if (readout) readout->setVisible(true);
    if (relative) {
        updateReadout();
    } else {
        // Without Shift the press alone already sets the values to the pointer's position.
        setValuesAt(where);
    }
    return kMouseEventHandled;
}

CMouseEventResult QrXYPad::onMouseMoved(CPoint& where, const CButtonState& buttons) {
    // Modifier bits are masked off, so Shift does not stop a drag, but a second button held with
    // the left one does.
    const int32_t pressed = buttons.getButtonState() & (kLButton | kMButton | kRButton | kButton4 | kButton5);
    if (!dragging || pressed != kLButton) return kMouseEventNotHandled;
    const CRect area = valueArea();
    // A pad no larger than the puck leaves no range to divide by.
    if (area.getWidth() <= 0 || area.getHeight() <= 0) return kMouseEventHandled;
    const bool nowFine = (buttons & kShift) != 0;
    if (nowFine != fine) {
        // Shift went down or up since the last move: the values go on from
        // where they are, relative to the last position, at the new speed.
        fine = nowFine;
        // This holds until the next press, even after Shift is released; going back to absolute
        // positions in mid-drag would make the puck jump to the pointer.
        relative = true;
        anchor = last;
        anchorX = currentX;
        anchorY = currentY;
    }
    last = where;
    if (relative) {
        const double speed = fine ? kFineFactor : 1.0;
        // In an area 200 wide, 50 pixels to the right add 0.25, or 0.025 with Shift. The y term is
        // subtracted because moving up must raise the value.
        setValues(anchorX + (where.x - anchor.x) / area.getWidth() * speed,
                  anchorY - (where.y - anchor.y) / area.getHeight() * speed);
    } else {
        setValuesAt(where);
    }
    return kMouseEventHandled;
}

CMouseEventResult QrXYPad::onMouseCancel() {
    CPoint nowhere;
    // A cancel ends the drag as a release does, which uses neither position nor buttons. Values
    // already sent stay as they are.
    return onMouseUp(nowhere, CButtonState());
}

CMouseEventResult QrXYPad::onMouseUp(CPoint& /*where*/, const CButtonState& /*buttons*/) {
    if (dragging) {
        dragging = false;
        if (readout) readout->setVisible(false);
        // The flags were fixed at the press, so each beginParamEdit gets its endParamEdit even if
        // the axis has started to follow a reported value since.
        if (xEditing) editor->endParamEdit(xParamId);
        if (yEditing) editor->endParamEdit(yParamId);
        xEditing = yEditing = false;
    }
    return kMouseEventHandled;
}

void QrXYPad::setValuesAt(const CPoint& p) {
    // The pointer's pixel centre, mapped as the puck's centre is.
    const CRect area = valueArea();
    if (area.getWidth() <= 0 || area.getHeight() <= 0) return;
    // With area.left at 15.5 and a width of 100, a pointer at x 40 gives (40.5 - 15.5) / 100 =
    // 0.25. Results outside 0 to 1 are clamped in setValues.
    setValues((p.x + 0.5 - area.left) / area.getWidth(), (area.bottom - (p.y + 0.5)) / area.getHeight());
}

void QrXYPad::setValues(double xn, double yn) {
    // An axis that takes no edits keeps the value the editor shows for it, so the readout stays
    // right for both.
    currentX = xEditing ? clamp01(xn) : xValue();
    currentY = yEditing ? clamp01(yn) : yValue();
    if (xEditing) editor->performParamEdit(xParamId, currentX);
    if (yEditing) editor->performParamEdit(yParamId, currentY);
    invalid();
    updateReadout();
}

void QrXYPad::updateReadout() {
    if (!readout || !editor) return;
    std::string text;
    // An axis without a parameter is left out, and Y gets its leading gap only when X stands
    // before it.
    if (xParamId >= 0) text += "X " + editor->paramText(xParamId, currentX);
    if (yParamId >= 0) text += (text.empty() ? "Y " : "   Y ") + editor->paramText(yParamId, currentY);
    readout->setText(text);
    // Over the top-left corner, or the top-right one when the puck is under it.
    const CRect pad = getViewSize();
    // Rounding up here, and down for the right corner, puts the label on whole pixels without
    // cutting into the margin.
    CRect place(CPoint(std::ceil(pad.left + kReadoutMargin), std::ceil(pad.top + kReadoutMargin)),
                readout->getViewSize().getSize());
    if (place.rectOverlap(puckRect(currentX, currentY)))
        place.moveTo(std::floor(pad.right - kReadoutMargin - place.getWidth()), place.top);
    readout->setViewSize(place);
    readout->invalid();
}

}  // namespace quorelle
