#pragma once
// The base of everything on screen: a rectangle in its parent's coordinates
// that draws itself and may answer the mouse.

#include "vstgui/cbuttonstate.h"
#include "vstgui/cgeometry.h"
#include "vstgui/ckeyboard.h"
#include "vstgui/vstguibase.h"

namespace VSTGUI {

class CDrawContext;
class CFrame;
class CViewContainer;

class CView : public CBaseObject {
public:
    explicit CView(const CRect& size);
    ~CView() override = default;

    /// The view's rectangle, in its parent's coordinates.
    const CRect& getViewSize() const { return size; }
    virtual void setViewSize(const CRect& rect, bool invalidate = true);
    CCoord getWidth() const { return size.getWidth(); }
    CCoord getHeight() const { return size.getHeight(); }

    /// Dirty views are repainted at the frame's next idle.
    virtual void setDirty(bool state = true) { dirty = state; }
    virtual bool isDirty() const { return dirty; }
    /// Repaints the whole view soon and clears the dirty flag.
    virtual void invalid() {
        setDirty(false);
        invalidRect(size);
    }
    /// Repaints `rect` (parent coordinates) soon.
    virtual void invalidRect(const CRect& rect);

    /// A transparent view paints only part of its rectangle; what lies below shows through.
    virtual void setTransparency(bool state) { transparent = state; }
    bool getTransparency() const { return transparent; }
    void setMouseEnabled(bool state) { mouseEnabled = state; }
    bool getMouseEnabled() const { return mouseEnabled; }
    void setVisible(bool state);
    bool isVisible() const { return visible; }

    virtual void draw(CDrawContext* /*context*/) { setDirty(false); }
    /// Draws the part in `updateRect`; the default draws everything.
    virtual void drawRect(CDrawContext* context, const CRect& updateRect);

    // Mouse: points are in the parent's coordinates.
    virtual CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons);
    virtual CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons);
    /// Called instead of the release when a gesture is broken off.
    virtual CMouseEventResult onMouseCancel() { return kMouseEventNotImplemented; }
    /// `distance` is in wheel notches, positive away from the user. True when used.
    virtual bool onWheel(const CPoint& where, const float& distance, const CButtonState& buttons);
    virtual bool hitTest(const CPoint& where, const CButtonState& = -1) const {
        return size.pointInside(where);
    }

    // Keyboard: only the frame's focus view (CFrame::setFocusView) gets keys.
    /// A key press; true when the view used it.
    virtual bool onKeyDown(const KeyEvent& /*event*/) { return false; }
    /// The view became the frame's focus view.
    virtual void takeFocus() {}
    /// The view stopped being the frame's focus view (another view took the
    /// focus, or a click landed outside it). Not called when it is removed.
    virtual void looseFocus() {}

    /// Called when the view is added to a container and removed from it.
    virtual void attached(CViewContainer* parent) { parentView = parent; }
    virtual void removed(CViewContainer* /*parent*/) { parentView = nullptr; }
    CViewContainer* getParentView() const { return parentView; }
    /// The frame the view lies in, or none.
    CFrame* getFrame() const;
    virtual CFrame* asFrame() { return nullptr; }

private:
    CRect size;
    CViewContainer* parentView = nullptr;
    bool dirty = false;
    bool transparent = false;
    bool mouseEnabled = true;
    bool visible = true;
};

}  // namespace VSTGUI
