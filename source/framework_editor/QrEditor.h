#pragma once
// The framework's editor view. It owns the frame while the host window is
// open, lets a subclass fill it, and keeps controls and controller in step:
// user gestures go to the controller and the host as edits; every 80 ms the
// controls and value labels are refreshed from the controller (it polls, so
// automation, presets and loaded states show without notifications).
//
// A control edits the parameter whose id equals its tag.

#include <cstdint>
#include <vector>

#include "sdk/vstguieditor.h"
#include "vstgui/controls/ccontrol.h"
#include "vstgui/controls/ctextlabel.h"
#include "vstgui/controls/icontrollistener.h"

namespace quorelle {

class QrEditController;

class QrEditor : public Steinberg::Vst::VSTGUIEditor, public VSTGUI::IControlListener {
public:
    /// `controller` may be none; the editor then shows its views and edits nothing.
    explicit QrEditor(QrEditController* controller);
    ~QrEditor() override;

    bool PLUGIN_API open(void* parent, const VSTGUI::PlatformType& platformType) override;
    void PLUGIN_API close() override;
    /// The editor timer: lets the frame idle, then refreshes from the controller.
    VSTGUI::CMessageResult notify(VSTGUI::CBaseObject* sender, VSTGUI::IdStringPtr message) override;

    void valueChanged(VSTGUI::CControl* control) override;
    void controlBeginEdit(VSTGUI::CControl* control) override;
    void controlEndEdit(VSTGUI::CControl* control) override;

    /// Fills the frame that was just opened.
    virtual void createViews(VSTGUI::CViewContainer* frame) = 0;
    /// The frame's rectangle in pixels.
    virtual void getEditorSize(VSTGUI::CRect& rect);

    /// The frame's size, known before the frame opens: hosts ask the view's
    /// size first and make their window that size.
    bool getFrameSize(VSTGUI::CRect& size) override;

    /// Copies the controller's values into the bound controls and value labels
    /// that differ from them; sends nothing to the host.
    void syncFromController();

    // Parameter access for custom views; edits are bracketed by the caller.
    bool hasParam(int32_t id) const;
    double paramNormalized(int32_t id) const;
    void beginParamEdit(int32_t id);
    void endParamEdit(int32_t id);
    /// Sets the controller's value and hands it to the host.
    void performParamEdit(int32_t id, double normalized);

protected:
    struct ValueDisplay {
        VSTGUI::CTextLabel* label;
        int32_t paramId;
    };

    QrEditController* editController;
    /// Controls refreshed from the controller; valid while the frame is open.
    std::vector<VSTGUI::CControl*> boundControls;
    /// Labels showing a parameter's display text; valid while the frame is open.
    std::vector<ValueDisplay> valueDisplays;
    bool isOpening = true;
    bool isSyncing = false;
};

}  // namespace quorelle
