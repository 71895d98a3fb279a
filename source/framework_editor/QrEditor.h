#pragma once
// The framework's editor, whatever plug-in format shows it. It owns the frame
// while it is open, lets a subclass fill it, and keeps controls and parameters
// in step: user gestures go to the parameter host as edits; each refresh (the
// format's adapter calls refresh() every kRefreshMs) the controls and value
// labels are set from the host's values (it polls, so automation, presets and
// loaded states show without notifications).
//
// A control edits the parameter whose id equals its tag.
//
// Beyond that: a value label can open a text field where the user types a
// value (read as the parameter table reads it, Enter applies, Escape
// cancels); keys reach the field from the frame's window or from a host that
// forwards them (onKeyDown). Controls without a value label can have a
// readout that shows their value while a gesture lasts. XY pads are refreshed
// with the controls. A parameter can follow a value the plug-in reports while
// a condition holds (followReportedValue): its controls then show that value,
// greyed, and take no edits.
//
// The editor knows nothing of the plug-in format: values and edits go
// through a QrParameterHost, and the format's adapter opens and closes the
// frame in its host's window and drives the refresh.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework_editor/QrParameterHost.h"
#include "vstgui/ckeyboard.h"
#include "vstgui/controls/ccontrol.h"
#include "vstgui/controls/ctextedit.h"
#include "vstgui/controls/ctextlabel.h"
#include "vstgui/controls/icontrollistener.h"
#include "vstgui/iplatform.h"
#include "vstgui/vstguieditorinterface.h"

namespace quorelle {

class QrXYPad;

class QrEditor : public VSTGUI::VSTGUIEditorInterface, public VSTGUI::IControlListener {
public:
    /// How often the format's adapter refreshes an open editor.
    static constexpr uint32_t kRefreshMs = 80;

    /// `parameters` may be none; the editor then shows its views and edits nothing.
    explicit QrEditor(QrParameterHost* parameters);
    ~QrEditor() override;
    QrEditor(const QrEditor&) = delete;
    QrEditor& operator=(const QrEditor&) = delete;

    /// Creates the frame in `parent`, fills it and sets the controls from the
    /// host's values; false when it is open already or the window cannot be made.
    bool open(void* parent, const VSTGUI::PlatformType& platformType);
    /// Closes the frame; a gesture in progress ends (the host hears of it).
    void close();
    /// The periodic refresh: lets the frame idle, gives the parameter host
    /// its turn, then sets the controls from the host's values.
    void refresh();
    /// Hands a key to the open text field; true when the field used it.
    bool onKeyDown(const VSTGUI::KeyEvent& key);

    /// The screen asks for another scale: reported to the listener, if any.
    void onDisplayScaleChanged(double scale) override;
    void setDisplayScaleListener(std::function<void(double)> listener) {
        displayScaleListener = std::move(listener);
    }

    void valueChanged(VSTGUI::CControl* control) override;
    void controlBeginEdit(VSTGUI::CControl* control) override;
    void controlEndEdit(VSTGUI::CControl* control) override;

    /// Fills the frame that was just opened.
    virtual void createViews(VSTGUI::CViewContainer* frame) = 0;
    /// The frame's rectangle in pixels.
    virtual void getEditorSize(VSTGUI::CRect& rect);

    /// Copies the host's values into the bound controls and value labels
    /// that differ from them; sends nothing to the host.
    void syncFromHost();

    // Parameter access for custom views; edits are bracketed by the caller.
    bool hasParam(int32_t id) const;
    double paramNormalized(int32_t id) const;
    void beginParamEdit(int32_t id);
    void endParamEdit(int32_t id);
    /// Sets the parameter's value and hands it to the host.
    void performParamEdit(int32_t id, double normalized);
    /// The display text of a value ("9.70 s"); empty for an unknown id.
    std::string paramText(int32_t id, double normalized) const;
    /// The parameter's default from the parameter table, normalized; -1 for
    /// an unknown id.
    double paramDefault(int32_t id) const;

    /// Opens a text field over `display` (a label in the frame) to type a
    /// value of parameter `paramId`, with the label's text selected, and asks
    /// for the keyboard focus. Enter or a click elsewhere applies the text
    /// (applyText), Escape cancels.
    void openTextEntry(VSTGUI::CTextLabel* display, int32_t paramId);
    /// The open text field, or none.
    VSTGUI::CTextEdit* getTextEntry() const { return textEntry; }
    /// Sets the parameter to the value `text` stands for, as the parameter
    /// table reads it ("2.5", "2.5 s", a list entry's name), as one complete
    /// edit. A text that is no value sends nothing; false then.
    bool applyText(int32_t paramId, const std::string& text);

    /// Shows `label` while a gesture on `control` lasts, with `prefix` and the
    /// display text of the control's value; hidden otherwise.
    void addReadout(VSTGUI::CControl* control, VSTGUI::CTextLabel* label, const std::string& prefix);
    /// A pad refreshed with the controls; valid while the frame is open.
    void addPad(QrXYPad* pad);
    /// The bound control with this tag, or none.
    VSTGUI::CControl* findBoundControl(int32_t tag) const;

    /// While `when` answers true (asked at each refresh), the bound controls
    /// and the value label of parameter `paramId` show the value `reportedId`
    /// reports, on the parameter's scale, greyed, and take no edits: no drag,
    /// wheel, default gesture or typed value (an XY pad leaves that axis
    /// alone). The parameter keeps its own value and shows it again, in the
    /// usual look, once `when` answers false. Valid while the frame is open.
    void followReportedValue(int32_t paramId, int32_t reportedId, std::function<bool()> when);
    /// Whether parameter `id` shows a reported value now.
    bool isFollowing(int32_t id) const;
    /// The normalized value the editor shows for parameter `id`: its own, or
    /// while it follows a reported value, that value on the parameter's scale.
    double shownNormalized(int32_t id) const;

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
    /// Asks each follower's condition and changes the look and the mouse of
    /// the controls of those that start or stop following.
    void updateFollowers();
    /// The greyed look of a parameter's controls and value label that take no
    /// edits, or the usual one.
    void setFollowingLook(int32_t paramId, bool following);

    QrParameterHost* parameters;
    /// Controls refreshed from the host's values; valid while the frame is open.
    std::vector<VSTGUI::CControl*> boundControls;
    /// Labels showing a parameter's display text; valid while the frame is open.
    std::vector<ValueDisplay> valueDisplays;
    /// Readouts and pads; valid while the frame is open.
    std::vector<Readout> readouts;
    std::vector<QrXYPad*> pads;
    /// Parameters that may show a reported value; valid while the frame is open.
    struct Follower {
        int32_t paramId;
        int32_t reportedId;
        std::function<bool()> when;
        bool active;
    };
    std::vector<Follower> followers;
    VSTGUI::CTextEdit* textEntry = nullptr;
    int32_t textEntryParam = -1;
    /// Why a typed text was refused, shown in the parameter's value label for
    /// a number of refreshes instead of its value.
    int32_t noticeParam = -1;
    std::string noticeText;
    int32_t noticeRefreshes = 0;
    bool isOpening = true;
    bool isSyncing = false;
    std::function<void(double)> displayScaleListener;
};

}  // namespace quorelle
