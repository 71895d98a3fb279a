#pragma once
// A view that holds other views. It owns them: addView takes the caller's
// reference, and removing a view gives it up.

#include <vector>

#include "vstgui/ccolor.h"
#include "vstgui/cview.h"

namespace VSTGUI {

class CViewContainer : public CView {
public:
    explicit CViewContainer(const CRect& size);
    ~CViewContainer() override;

    /// Appends `view` on top of the others and takes over the caller's reference.
    virtual bool addView(CView* view);
    /// Takes `view` out; with `withForget` its reference is given up.
    virtual bool removeView(CView* view, bool withForget = true);
    virtual bool removeAll(bool withForget = true);
    int32_t getNbViews() const { return static_cast<int32_t>(children.size()); }
    CView* getView(int32_t index) const;

    /// Fill of the area no child covers (unless the container is transparent).
    void setBackgroundColor(const CColor& color) { backgroundColor = color; }
    CColor getBackgroundColor() const { return backgroundColor; }

    void drawRect(CDrawContext* context, const CRect& updateRect) override;
    void draw(CDrawContext* context) override;

    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseCancel() override;
    bool onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) override;

    /// Repaints `rect`, given in this container's own coordinates.
    virtual void invalidChildRect(const CRect& rect);
    /// Turns every dirty view inside into an invalid area.
    void invalidateDirtyViews();

protected:
    /// Drops the view that receives the moves and release of a gesture.
    void clearMouseDownView();

private:
    CPoint toLocal(const CPoint& p) const { return {p.x - getViewSize().left, p.y - getViewSize().top}; }

    std::vector<CView*> children;
    CView* mouseDownView = nullptr;
    CColor backgroundColor = kBlackCColor;
};

}  // namespace VSTGUI
