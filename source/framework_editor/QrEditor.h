#pragma once
// The framework's editor view. It owns the frame while the host window is
// open, lets a subclass fill it, and keeps controls and controller in step:
// user gestures go to the controller and the host as edits; every 80 ms the
// controls and value labels are refreshed from the controller (it polls, so
// automation, presets and loaded states show without notifications).
//
// A control edits the parameter whose id equals its tag.
//
// Beyond that: a value label can open a text field where the user types a
// value (read by the controller's text entry, Enter applies, Escape cancels);
// keys reach the field from the frame's window or from a host that forwards
// them (IPlugView::onKeyDown). Controls without a value label can have a
// readout that shows their value while a gesture lasts. XY pads are refreshed
// with the controls.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/QrEditController.h"
#include "sdk/vstguieditor.h"
#include "vstgui/controls/ccontrol.h"
#include "vstgui/controls/ctextedit.h"
#include "vstgui/controls/ctextlabel.h"
#include "vstgui/controls/icontrollistener.h"

namespace quorelle {

class QrXYPad;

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

    /// Keys a host forwards to the view go to the open text field; kResultTrue
    /// only when the field used the key (the host keeps the others).
    Steinberg::tresult PLUGIN_API onKeyDown(Steinberg::char16 key, Steinberg::int16 keyCode,
                                            Steinberg::int16 modifiers) override;
    Steinberg::tresult PLUGIN_API onKeyUp(Steinberg::char16 key, Steinberg::int16 keyCode,
                                          Steinberg::int16 modifiers) override;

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
    /// The controller's display text of a value ("9.70 s"); empty for an unknown id.
    std::string paramText(int32_t id, double normalized) const;
    /// The parameter's default as the host sees it (from the parameter table),
    /// normalized; -1 for an unknown id.
    double paramDefault(int32_t id) const;

    /// Opens a text field over `display` (a label in the frame) to type a
    /// value of parameter `paramId`, with the label's text selected, and asks
    /// for the keyboard focus. Enter or a click elsewhere applies the text
    /// (applyText), Escape cancels.
    void openTextEntry(VSTGUI::CTextLabel* display, int32_t paramId);
    /// The open text field, or none.
    VSTGUI::CTextEdit* getTextEntry() const { return textEntry; }
    /// Sets the parameter to the value `text` stands for, as the controller's
    /// text entry reads it ("2.5", "2.5 s", a list entry's name), as one
    /// complete edit. A text that is no value sends nothing; false then.
    bool applyText(int32_t paramId, const std::string& text);

    /// Shows `label` while a gesture on `control` lasts, with `prefix` and the
    /// display text of the control's value; hidden otherwise.
    void addReadout(VSTGUI::CControl* control, VSTGUI::CTextLabel* label, const std::string& prefix);
    /// A pad refreshed with the controls; valid while the frame is open.
    void addPad(QrXYPad* pad);
    /// The bound control with this tag, or none.
    VSTGUI::CControl* findBoundControl(int32_t tag) const;

protected:
    struct ValueDisplay {
        VSTGUI::CTextLabel* label;
        int32_t paramId;
    };
    struct Readout {
        VSTGUI::CControl* control;
        VSTGUI::CTextLabel* label;
        std::string prefix;
    };

    /// Ends the text field's editing: applies the text when `accepted`.
    void textEntryDone(VSTGUI::CTextEdit* field, bool accepted);
    /// Shows or hides the readout of `control` (if it has one), with its value.
    void showReadout(VSTGUI::CControl* control, bool visible);

    QrEditController* editController;
    /// Controls refreshed from the controller; valid while the frame is open.
    std::vector<VSTGUI::CControl*> boundControls;
    /// Labels showing a parameter's display text; valid while the frame is open.
    std::vector<ValueDisplay> valueDisplays;
    /// Readouts and pads; valid while the frame is open.
    std::vector<Readout> readouts;
    std::vector<QrXYPad*> pads;
    VSTGUI::CTextEdit* textEntry = nullptr;
    int32_t textEntryParam = -1;
    /// The last key a host forwarded was used (its release is then ours too).
    bool keyDownUsed = false;
    /// Why a typed text was refused, shown in the parameter's value label for
    /// a number of refreshes instead of its value.
    int32_t noticeParam = -1;
    std::string noticeText;
    int32_t noticeRefreshes = 0;
    bool isOpening = true;
    bool isSyncing = false;
};

}  // namespace quorelle
