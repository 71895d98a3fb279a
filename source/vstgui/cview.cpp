/*
 * Turns changes of a view's rectangle or visibility into repaint requests that climb through the
 * parent, and supplies default mouse and wheel handlers that decline the event.
 */
#include "vstgui/cview.h"

#include "vstgui/cviewcontainer.h"

namespace VSTGUI {

CView::CView(const CRect& size) : size(size) {}

void CView::setViewSize(const CRect& rect, bool invalidate) {
    if (rect == size) return;
    // The old area is invalidated before the change and the new one after it, so a moved view
    // leaves no stale pixels.
    if (invalidate) invalidRect(size);
    size = rect;
    if (invalidate) invalid();
}

void CView::invalidRect(const CRect& rect) {
    if (parentView && visible) parentView->invalidChildRect(rect);
}

void CView::setVisible(bool state) {
    if (visible == state) return;
    // Hiding has to invalidate while the flag is still true, because invalidRect ignores hidden
    // views.
    if (!state) invalidRect(size);
    visible = state;
    if (state) invalid();
}

void CView::drawRect(CDrawContext* context, const CRect&) { draw(context); }

CMouseEventResult CView::onMouseDown(CPoint&, const CButtonState&) { return kMouseEventNotImplemented; }
CMouseEventResult CView::onMouseUp(CPoint&, const CButtonState&) { return kMouseEventNotImplemented; }
CMouseEventResult CView::onMouseMoved(CPoint&, const CButtonState&) { return kMouseEventNotImplemented; }
bool CView::onWheel(const CPoint&, const float&, const CButtonState&) { return false; }

CFrame* CView::getFrame() const {
    const CView* v = this;
    while (v->parentView) v = v->parentView;
    return const_cast<CView*>(v)->asFrame();
}

}  // namespace VSTGUI
