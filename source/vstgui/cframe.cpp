/*
 * Connects a view tree to a native window: paint, mouse and key events come in from the platform
 * frame, and repaint requests go back out to it. open() creates the window and registers for its
 * keys; close() takes the views out first and then the window. The mouse and key handlers hold a
 * reference to the frame while views run, because a view's reaction may close it. The focus view
 * is a plain pointer, so it has to be cleared before its view leaves the tree.
 */
#include "vstgui/cframe.h"

namespace VSTGUI {

CFrame::CFrame(const CRect& size, VSTGUIEditorInterface* editor) : CViewContainer(size), editor(editor) {}

CFrame::~CFrame() {
    // The views leave while the window still exists; only then is the window destroyed.
    removeAll(true);
    platformFrame.reset();
}

bool CFrame::open(void* parent, const PlatformType& type, IPlatformFrameConfig* config) {
    if (platformFrame || !parent) return false;
    platformFrame = getPlatformFactory().createFrame(this, getViewSize(), parent, type, config);
    if (!platformFrame) return false;
    if (IPlatformKeyboard* keyboard = platformKeyboard()) keyboard->setKeyboardCallback(this);
    invalid();
    return true;
}

void CFrame::close() {
    // Views go first: a view in the middle of a gesture or pop-up may still
    // need the window to end it, and the host must see that gesture end.
    onMouseCancel();
    clearMouseDownView();
    focusView = nullptr;
    removeAll(true);
    // The window stops pointing at this frame before forget(), which may delete the frame and
    // therefore has to come last.
    if (IPlatformKeyboard* keyboard = platformKeyboard()) keyboard->setKeyboardCallback(nullptr);
    platformFrame.reset();
    forget();
}

void CFrame::idle() { invalidateDirtyViews(); }

void CFrame::invalidChildRect(const CRect& rect) { invalidRect(rect); }

void CFrame::invalidRect(const CRect& rect) {
    if (platformFrame) platformFrame->invalidRect(rect);
}

void CFrame::platformDrawRect(CDrawContext* context, const CRect& updateRect) {
    drawRect(context, updateRect);
}

CMouseEventResult CFrame::platformOnMouseDown(CPoint& where, const CButtonState& buttons) {
    remember();
    auto result = onMouseDown(where, buttons);
    forget();
    return result;
}

CMouseEventResult CFrame::platformOnMouseUp(CPoint& where, const CButtonState& buttons) {
    remember();
    auto result = onMouseUp(where, buttons);
    forget();
    return result;
}

CMouseEventResult CFrame::platformOnMouseMoved(CPoint& where, const CButtonState& buttons) {
    remember();
    auto result = onMouseMoved(where, buttons);
    forget();
    return result;
}

bool CFrame::platformOnMouseWheel(const CPoint& where, float distance, const CButtonState& buttons) {
    remember();
    bool result = onWheel(where, distance, buttons);
    forget();
    return result;
}

CMouseEventResult CFrame::onMouseDown(CPoint& where, const CButtonState& buttons) {
    // A click elsewhere ends whatever the keyboard was doing (a text field
    // applies its text) before it does anything else.
    if (focusView && !frameRectOf(focusView).pointInside(where)) setFocusView(nullptr);
    return CViewContainer::onMouseDown(where, buttons);
}

// The keyboard interface is optional: the cast gives null both for an unopened frame and for a
// platform frame that does not implement it.
IPlatformKeyboard* CFrame::platformKeyboard() const {
    return dynamic_cast<IPlatformKeyboard*>(platformFrame.get());
}

CRect CFrame::frameRectOf(const CView* view) {
    CRect r = view->getViewSize();
    // The walk leaves out the topmost view, whose own position is not part of frame coordinates. A
    // view at left 5 in a container at left 20 inside the frame gives 25.
    for (const CView* parent = view->getParentView(); parent && parent->getParentView();
         parent = parent->getParentView())
        r.offset(parent->getViewSize().left, parent->getViewSize().top);
    return r;
}

void CFrame::setFocusView(CView* view) {
    if (view == focusView) return;
    CView* previous = focusView;
    // Stored before the old view is told, so that a nested setFocusView() or a removal during
    // looseFocus() acts on the new state.
    focusView = view;
    if (previous) {
        // Keeps the old view valid even if looseFocus() leads to its removal.
        previous->remember();
        previous->looseFocus();
        previous->forget();
    }
    // The previous view may have moved the focus on while it was told.
    if (focusView == view && view) view->takeFocus();
}

bool CFrame::onKeyDown(const KeyEvent& event) {
    CView* view = focusView;
    if (!view) return false;
    remember();
    view->remember();
    const bool used = view->onKeyDown(event);
    view->forget();
    forget();
    return used;
}

bool CFrame::platformOnKeyDown(const KeyEvent& event) { return onKeyDown(event); }

void CFrame::requestKeyboardFocus() {
    if (IPlatformKeyboard* keyboard = platformKeyboard()) keyboard->requestFocus();
}

bool CFrame::hasKeyboardFocus() const {
    const IPlatformKeyboard* keyboard = platformKeyboard();
    return keyboard && keyboard->hasFocus();
}

void CFrame::viewWillBeRemoved(CView* view) {
    // Searches upward from the focus view, so removing a container also clears a focus view nested
    // deep inside it.
    for (const CView* v = focusView; v; v = v->getParentView()) {
        if (v == view) {
            focusView = nullptr;
            return;
        }
    }
}

double IPlatformFrame::getDisplayScale() const { return getPlatformFactory().getDisplayScale(); }

}  // namespace VSTGUI
