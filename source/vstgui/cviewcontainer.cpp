/*
 * Keeps a stack of child views, where the last one added is painted last and asked first for mouse
 * input. Drawing, events and repaint requests are each translated between the parent's coordinates
 * and the container's own on their way through. A press that a child handles makes it the
 * mouse-down view, which then receives the moves and the release until the gesture ends or the
 * view is removed. Removal tells the frame before a child is detached.
 */
#include "vstgui/cviewcontainer.h"

#include <algorithm>

#include "vstgui/cdrawcontext.h"
#include "vstgui/cframe.h"

namespace VSTGUI {

CViewContainer::CViewContainer(const CRect& size) : CView(size) {}

CViewContainer::~CViewContainer() { removeAll(true); }

bool CViewContainer::addView(CView* view) {
    // On refusal the caller still owns its reference; a view can sit in one container at a time.
    if (!view || view->getParentView()) return false;
    children.push_back(view);
    view->attached(this);
    view->invalid();
    return true;
}

bool CViewContainer::removeView(CView* view, bool withForget) {
    auto it = std::find(children.begin(), children.end(), view);
    if (it == children.end()) return false;
    // Forgotten first, so later moves or a release can't reach a view that may be gone.
    if (view == mouseDownView) mouseDownView = nullptr;
    if (CFrame* frame = getFrame()) frame->viewWillBeRemoved(view);
    // This must come before removed(), which clears the parent that the repaint request travels
    // through.
    view->invalid();
    children.erase(it);
    view->removed(this);
    if (withForget) view->forget();
    return true;
}

bool CViewContainer::removeAll(bool withForget) {
    mouseDownView = nullptr;
    CFrame* frame = getFrame();
    while (!children.empty()) {
        // The list is read afresh on each pass, and a child leaves it before its reference is
        // given up.
        CView* view = children.back();
        if (frame) frame->viewWillBeRemoved(view);
        children.pop_back();
        view->removed(this);
        if (withForget) view->forget();
    }
    return true;
}

CView* CViewContainer::getView(int32_t index) const {
    if (index < 0 || index >= getNbViews()) return nullptr;
    return children[static_cast<size_t>(index)];
}

void CViewContainer::draw(CDrawContext* context) { drawRect(context, getViewSize()); }

void CViewContainer::drawRect(CDrawContext* context, const CRect& updateRect) {
    const CRect& size = getViewSize();
    CRect local = updateRect;
    // Clips to the container, then shifts to its own coordinates: with a size of (10, 20, 110,
    // 70), an update of (50, 30, 200, 60) becomes (50, 30, 110, 60) and then (40, 10, 100, 40).
    local.bound(size).offset(-size.left, -size.top);
    context->saveGlobalState();
    const CPoint offset = context->getOffset();
    // Offsets add up through nested containers, so each child can draw in its parent's
    // coordinates; the saved state undoes this at the end.
    context->setOffset(CPoint(offset.x + size.left, offset.y + size.top));
    context->setClipRect(local);
    if (!getTransparency()) {
        context->setFillColor(backgroundColor);
        context->drawRect(local, kDrawFilled);
    }
    for (CView* child : children) {
        if (!child->isVisible() || !child->getViewSize().rectOverlap(local)) continue;
        CRect part = child->getViewSize();
        part.bound(local);
        context->saveGlobalState();
        context->setClipRect(part);
        child->drawRect(context, part);
        context->restoreGlobalState();
    }
    context->restoreGlobalState();
    setDirty(false);
}

void CViewContainer::invalidChildRect(const CRect& rect) {
    CRect r = rect;
    r.offset(getViewSize().left, getViewSize().top);
    invalidRect(r);
}

void CViewContainer::invalidateDirtyViews() {
    for (CView* child : children) {
        if (auto* container = dynamic_cast<CViewContainer*>(child)) container->invalidateDirtyViews();
        if (child->isDirty()) child->invalid();
    }
}

CMouseEventResult CViewContainer::onMouseDown(CPoint& where, const CButtonState& buttons) {
    const CPoint local = toLocal(where);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        CView* view = *it;
        if (!view->isVisible() || !view->getMouseEnabled() || !view->hitTest(local, buttons)) continue;
        CPoint p = local;
        // The handler may remove the view from this container, so an extra reference keeps it
        // alive until its parent has been checked.
        view->remember();
        const CMouseEventResult result = view->onMouseDown(p, buttons);
        const bool stillHere = view->getParentView() == this;
        view->forget();
        if (result != kMouseEventNotHandled && result != kMouseEventNotImplemented) {
            // Only kMouseEventHandled starts a gesture; other consuming results end the search
            // without capturing the moves and release.
            if (result == kMouseEventHandled && stillHere) mouseDownView = view;
            return result;
        }
        // An opaque view hides whatever lies below it from the mouse too.
        if (!stillHere || !view->getTransparency()) return result;
    }
    return kMouseEventNotHandled;
}

CMouseEventResult CViewContainer::onMouseUp(CPoint& where, const CButtonState& buttons) {
    CView* view = mouseDownView;
    // Cleared before the call, so the gesture is already over whatever the handler does.
    mouseDownView = nullptr;
    if (!view) return kMouseEventNotHandled;
    CPoint p = toLocal(where);
    return view->onMouseUp(p, buttons);
}

CMouseEventResult CViewContainer::onMouseMoved(CPoint& where, const CButtonState& buttons) {
    const CPoint local = toLocal(where);
    // During a gesture the moves skip the hit test, so a drag continues outside the view's
    // rectangle.
    if (mouseDownView) {
        CPoint p = local;
        return mouseDownView->onMouseMoved(p, buttons);
    }
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        CView* view = *it;
        if (!view->isVisible() || !view->getMouseEnabled() || !view->hitTest(local, buttons)) continue;
        CPoint p = local;
        return view->onMouseMoved(p, buttons);
    }
    return kMouseEventNotHandled;
}

CMouseEventResult CViewContainer::onMouseCancel() {
    CView* view = mouseDownView;
    mouseDownView = nullptr;
    return view ? view->onMouseCancel() : kMouseEventNotHandled;
}

bool CViewContainer::onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) {
    const CPoint local = toLocal(where);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        CView* view = *it;
        if (!view->isVisible() || !view->getMouseEnabled() || !view->hitTest(local, buttons)) continue;
        if (view->onWheel(local, distance, buttons)) return true;
        // A transparent view that didn't use the wheel lets the views below try.
        if (!view->getTransparency()) return false;
    }
    return false;
}

void CViewContainer::clearMouseDownView() { mouseDownView = nullptr; }

}  // namespace VSTGUI
