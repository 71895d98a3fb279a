#include "vstgui/cframe.h"

namespace VSTGUI {

CFrame::CFrame(const CRect& size, VSTGUIEditorInterface* editor) : CViewContainer(size), editor(editor) {}

CFrame::~CFrame() {
    removeAll(true);
    platformFrame.reset();
}

bool CFrame::open(void* parent, const PlatformType& type, IPlatformFrameConfig* config) {
    if (platformFrame || !parent) return false;
    platformFrame = getPlatformFactory().createFrame(this, getViewSize(), parent, type, config);
    if (!platformFrame) return false;
    invalid();
    return true;
}

void CFrame::close() {
    // Views go first: a view in the middle of a gesture or pop-up may still
    // need the window to end it, and the host must see that gesture end.
    onMouseCancel();
    clearMouseDownView();
    removeAll(true);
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

}  // namespace VSTGUI
