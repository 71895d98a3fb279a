#pragma once
// The top of a view tree: the container that lives in a native window (once
// opened) and hands paint and mouse events from the platform to its views.
// Unopened, it can still be drawn offscreen.

#include <memory>

#include "vstgui/ckeyboard.h"
#include "vstgui/cviewcontainer.h"
#include "vstgui/iplatform.h"
#include "vstgui/vstguieditorinterface.h"

namespace VSTGUI {

class CFrame : public CViewContainer, private IPlatformFrameCallback, private IPlatformKeyboardCallback {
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
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;

    /// The view that receives key presses, or none. The previous one is told
    /// (looseFocus) and the new one too (takeFocus). A click outside the focus
    /// view takes the focus away from it before the click is handled.
    void setFocusView(CView* view);
    CView* getFocusView() const { return focusView; }
    /// Hands a key press to the focus view; true when it used the key. Keys
    /// reaching the frame's window and keys a host forwards both come here.
    bool onKeyDown(const KeyEvent& event);
    /// Asks for the keyboard focus for the frame's window (see IPlatformKeyboard).
    void requestKeyboardFocus();
    /// True while the frame's window has the keyboard focus.
    bool hasKeyboardFocus() const;
    /// Called by containers before they let `view` go: a focus view inside it
    /// stops being the focus view without being told.
    void viewWillBeRemoved(CView* view);
    /// `view`'s rectangle in frame coordinates.
    static CRect frameRectOf(const CView* view);

private:
    void platformDrawRect(CDrawContext* context, const CRect& updateRect) override;
    CMouseEventResult platformOnMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult platformOnMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult platformOnMouseMoved(CPoint& where, const CButtonState& buttons) override;
    bool platformOnMouseWheel(const CPoint& where, float distance, const CButtonState& buttons) override;
    void platformInvalidateDirtyViews() override { invalidateDirtyViews(); }
    void platformOnDisplayScaleChanged(double scale) override {
        if (editor) editor->onDisplayScaleChanged(scale);
    }
    bool platformOnKeyDown(const KeyEvent& event) override;
    IPlatformKeyboard* platformKeyboard() const;

    VSTGUIEditorInterface* editor;
    std::unique_ptr<IPlatformFrame> platformFrame;
    CView* focusView = nullptr;
};

}  // namespace VSTGUI
