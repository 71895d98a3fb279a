#pragma once
// The top of a view tree: the container that lives in a native window (once
// opened) and hands paint and mouse events from the platform to its views.
// Unopened, it can still be drawn offscreen.

#include <memory>

#include "vstgui/cviewcontainer.h"
#include "vstgui/iplatform.h"
#include "vstgui/vstguieditorinterface.h"

namespace VSTGUI {

class CFrame : public CViewContainer, private IPlatformFrameCallback {
public:
    CFrame(const CRect& size, VSTGUIEditorInterface* editor);
    ~CFrame() override;

    /// Opens a native window of the frame's size in `parent`. False when the
    /// frame is already open or the platform cannot open it.
    bool open(void* parent, const PlatformType& type = PlatformType::kDefaultNative,
              IPlatformFrameConfig* config = nullptr);
    /// Removes all views, closes the window and gives up the creator's reference.
    void close();
    bool isOpen() const { return platformFrame != nullptr; }

    /// Repaints the views marked dirty since the last idle.
    void idle();

    VSTGUIEditorInterface* getEditor() const { return editor; }
    IPlatformFrame* getPlatformFrame() const { return platformFrame.get(); }
    CFrame* asFrame() override { return this; }
    void invalidChildRect(const CRect& rect) override;
    void invalidRect(const CRect& rect) override;

private:
    void platformDrawRect(CDrawContext* context, const CRect& updateRect) override;
    CMouseEventResult platformOnMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult platformOnMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult platformOnMouseMoved(CPoint& where, const CButtonState& buttons) override;
    bool platformOnMouseWheel(const CPoint& where, float distance, const CButtonState& buttons) override;
    void platformInvalidateDirtyViews() override { invalidateDirtyViews(); }

    VSTGUIEditorInterface* editor;
    std::unique_ptr<IPlatformFrame> platformFrame;
};

}  // namespace VSTGUI
