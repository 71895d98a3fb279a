#include "QrXYPad.h"

#include <algorithm>

#include "framework_editor/EditorPalette.h"
#include "framework_editor/QrEditor.h"
#include "vstgui/cdrawcontext.h"

using namespace VSTGUI;

namespace quorelle {
namespace {

double clamp01(double v) { return v < 0.0 ? 0.0 : std::min(1.0, v); }

}  // namespace

QrXYPad::QrXYPad(const CRect& rect, QrEditor* editor) : CView(rect), editor(editor) {
    setTransparency(false);
}

void QrXYPad::setParams(int32_t xId, int32_t yId) {
    xParamId = xId;
    yParamId = yId;
    setDirty(true);
}

void QrXYPad::draw(CDrawContext* context) {
    const CRect r = getViewSize();
    context->setDrawMode(kAntiAliasing);
    context->setFillColor(kColorPadBack);
    context->drawRect(r, kDrawFilled);

    context->setFrameColor(kColorPadGrid);
    context->setLineWidth(1);
    for (int i = 1; i <= 7; ++i) {
        const double x = r.left + ((r.right - r.left) * i) * 0.125;
        context->drawLine(CPoint(x, r.top), CPoint(x, r.bottom));
        const double y = r.top + ((r.bottom - r.top) * i) * 0.125;
        context->drawLine(CPoint(r.left, y), CPoint(r.right, y));
    }
    context->setFrameColor(kColorFrame);
    context->drawRect(r, kDrawStroked);

    const double xn = clamp01(editor ? editor->paramNormalized(xParamId) : 0.5);
    const double yn = clamp01(editor ? editor->paramNormalized(yParamId) : 0.5);
    const double cx = r.left + (r.right - r.left) * xn;
    const double cy = r.bottom - (r.bottom - r.top) * yn;
    const CRect puck(cx - 4, cy - 4, cx + 4, cy + 4);
    context->setFillColor(kColorPuck);
    context->drawRect(puck, kDrawFilled);
    context->setFrameColor(kWhiteCColor);
    context->drawRect(puck, kDrawStroked);
    setDirty(false);
}

CMouseEventResult QrXYPad::onMouseDown(CPoint& where, const CButtonState& /*buttons*/) {
    dragging = true;
    if (editor) {
        if (xParamId >= 0) editor->beginParamEdit(xParamId);
        if (yParamId >= 0) editor->beginParamEdit(yParamId);
    }
    setFromPoint(where);
    return kMouseEventHandled;
}

CMouseEventResult QrXYPad::onMouseMoved(CPoint& where, const CButtonState& buttons) {
    const int32_t pressed = buttons.getButtonState() & (kLButton | kMButton | kRButton | kButton4 | kButton5);
    if (!dragging || pressed != kLButton) return kMouseEventNotHandled;
    setFromPoint(where);
    return kMouseEventHandled;
}

CMouseEventResult QrXYPad::onMouseCancel() {
    CPoint nowhere;
    return onMouseUp(nowhere, CButtonState());
}

CMouseEventResult QrXYPad::onMouseUp(CPoint& /*where*/, const CButtonState& /*buttons*/) {
    if (dragging) {
        dragging = false;
        if (editor) {
            if (xParamId >= 0) editor->endParamEdit(xParamId);
            if (yParamId >= 0) editor->endParamEdit(yParamId);
        }
    }
    return kMouseEventHandled;
}

void QrXYPad::setFromPoint(const CPoint& p) {
    const CRect r = getViewSize();
    const double w = r.right - r.left;
    const double h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return;
    const double xn = clamp01((p.x - r.left) / w);
    const double yn = clamp01((r.bottom - p.y) / h);
    if (editor) {
        if (xParamId >= 0) editor->performParamEdit(xParamId, xn);
        if (yParamId >= 0) editor->performParamEdit(yParamId, yn);
    }
    invalid();
}

}  // namespace quorelle
