/*
 * Runs the editor window and keeps its controls and the host's parameter values in step. Control
 * callbacks send edits to the QrParameterHost, while refresh() and syncFromHost() copy values back
 * into controls, labels and pads; isSyncing stops that copy from returning as an edit. A follower
 * makes a control show another, reported parameter while its condition holds, and its edits are
 * refused for that time. Typed values go through one temporary text field at a time, from
 * openTextEntry() through textEntryDone() to applyText(). The lists of views are valid only while
 * the frame is open.
 */
#include "framework_editor/QrEditor.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "framework_editor/EditorPalette.h"
#include "framework_editor/QrXYPad.h"
#include "params/ParamRegistry.h"
#include "vstgui/cframe.h"
#include "vstgui/controls/cslider.h"

using namespace VSTGUI;

namespace quorelle {
namespace {

// Cuts whitespace at both ends; text of nothing else gives an empty string. The casts are needed
// because std::isspace is undefined for negative char values, which bytes outside ASCII can have.
std::string trimmed(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return text.substr(begin, end - begin);
}

// How long a refused text's reason stays in the value label, in refreshes.
constexpr int32_t kNoticeRefreshes = 25;

}  // namespace

QrEditor::QrEditor(QrParameterHost* parameters) : parameters(parameters) {}

QrEditor::~QrEditor() = default;

void QrEditor::getEditorSize(CRect& rect) { rect = CRect(0, 0, 400, 300); }

bool QrEditor::open(void* parent, const PlatformType& platformType) {
    if (frame) return false;
    CRect size;
    getEditorSize(size);
    frame = new CFrame(size, this);
    if (!frame->open(parent, platformType)) {
        // A frame that failed to open is released here and the pointer cleared, so open() can be
        // tried again.
        frame->forget();
        frame = nullptr;
        return false;
    }
    createViews(frame);
    // valueChanged() drops changes while isOpening is set, so it is cleared only once the views
    // exist.
    isOpening = false;
    syncFromHost();
    frame->setDirty(true);
    return true;
}

void QrEditor::close() {
    if (!frame) return;
    // An open text field goes with the frame without applying its text.
    textEntry = nullptr;
    // CFrame::close() also gives up the frame's reference, so no forget() follows. The lists below
    // refer to views of that frame and have to be emptied with it.
    frame->close();
    frame = nullptr;
    boundControls.clear();
    valueDisplays.clear();
    readouts.clear();
    pads.clear();
    followers.clear();
}

void QrEditor::refresh() {
    if (frame) frame->idle();
    // The refresh is the UI thread's own turn: the host may send what waited.
    if (parameters) parameters->onRefresh();
    // The count drops before the sync: a notice set at 25 stays through 24 refreshes, and the 25th
    // clears noticeParam and puts the value text back in the same call.
    if (noticeRefreshes > 0 && --noticeRefreshes == 0) noticeParam = -1;
    syncFromHost();
}

bool QrEditor::onKeyDown(const KeyEvent& key) {
    // Without a focused view the answer is false and the key is left to the caller.
    return frame && frame->getFocusView() && frame->onKeyDown(key);
}

void QrEditor::onDisplayScaleChanged(double scale) {
    if (displayScaleListener) displayScaleListener(scale);
}

void QrEditor::syncFromHost() {
    if (!frame || !parameters) return;
    isSyncing = true;
    // Followers come first, because shownNormalized() below depends on their active flags.
    updateFollowers();
    for (CControl* control : boundControls) {
        const int32_t id = control->getTag();
        if (!hasParam(id)) continue;
        const double v = shownNormalized(id);
        // Controls hold floats, so a double such as 0.1 comes back off by about 1.5e-9. The
        // tolerance keeps such rounding from redrawing the control at each refresh.
        if (std::fabs(static_cast<double>(control->getValueNormalized()) - v) > 1e-6) {
            control->setValueNormalized(static_cast<float>(v));
            control->setDirty(true);
        }
    }
    for (const ValueDisplay& display : valueDisplays) {
        const std::string text = display.paramId == noticeParam
                                     ? noticeText
                                     : parameters->text(display.paramId, shownNormalized(display.paramId));
        if (display.label->getText().getString() != text) {
            display.label->setText(text);
            display.label->setDirty(true);
        }
    }
    // Pads draw the host's values: automation, presets and the sliders of
    // their parameters move the puck too.
    for (QrXYPad* pad : pads) pad->refresh();
    isSyncing = false;
}

void QrEditor::valueChanged(CControl* control) {
    if (isOpening || isSyncing || !control || !parameters) return;
    // A drag that began before its parameter started to follow a reported value.
    if (isFollowing(control->getTag())) return;
    parameters->performEdit(control->getTag(), control->getValueNormalized());
    // The readout stays up only during a drag; a change outside one hides it.
    showReadout(control, control->isEditing());
}

void QrEditor::controlBeginEdit(CControl* control) {
    if (control && hasParam(control->getTag())) parameters->beginEdit(control->getTag());
    showReadout(control, true);
}

void QrEditor::controlEndEdit(CControl* control) {
    if (control && hasParam(control->getTag())) parameters->endEdit(control->getTag());
    showReadout(control, false);
}

void QrEditor::addReadout(CControl* control, CTextLabel* label, const std::string& prefix) {
    if (!control || !label) return;
    label->setVisible(false);
    // The label takes no mouse input, so it cannot catch clicks meant for a view beneath it.
    label->setMouseEnabled(false);
    readouts.push_back({control, label, prefix});
}

void QrEditor::showReadout(CControl* control, bool visible) {
    for (const Readout& r : readouts) {
        if (r.control != control) continue;
        // The text comes from the control's own value, so it matches the drag without waiting for
        // the next sync.
        if (visible) r.label->setText(r.prefix + paramText(control->getTag(), control->getValueNormalized()));
        r.label->setVisible(visible);
        if (visible) r.label->invalid();
    }
}

void QrEditor::addPad(QrXYPad* pad) {
    if (pad) pads.push_back(pad);
}

CControl* QrEditor::findBoundControl(int32_t tag) const {
    for (CControl* control : boundControls)
        if (control->getTag() == tag) return control;
    return nullptr;
}

// Call this after the parameter's controls and value labels are registered: the greyed look is
// applied only when the condition flips, to the views known at that moment. The entry starts
// inactive, so a condition that already holds takes effect at once. An empty condition adds
// nothing.
void QrEditor::followReportedValue(int32_t paramId, int32_t reportedId, std::function<bool()> when) {
    if (!when) return;
    followers.push_back({paramId, reportedId, std::move(when), false});
    updateFollowers();
}

bool QrEditor::isFollowing(int32_t id) const {
    for (const Follower& f : followers)
        if (f.paramId == id && f.active) return true;
    return false;
}

// The normalized value to display for a parameter. An active follower converts through the plain
// value because the two rows may have different ranges: if both were linear, 0.5 on a reported 0
// to 100 is 50, which is 0.25 on an own range of 0 to 200. If either row is unknown, the
// parameter's own value is used.
double QrEditor::shownNormalized(int32_t id) const {
    if (!parameters) return 0.0;
    for (const Follower& f : followers) {
        if (f.paramId != id || !f.active) continue;
        const ParamDescriptor* reported = parameters->reportedRow(f.reportedId);
        const ParamDescriptor* own = parameters->registry().find(static_cast<uint32_t>(id));
        if (!reported || !own) break;
        return toNormalized(*own, toPlain(*reported, parameters->normalized(f.reportedId)));
    }
    return parameters->normalized(id);
}

void QrEditor::updateFollowers() {
    for (Follower& f : followers) {
        const bool active = f.when();
        // Only a flip goes further, so an unchanged condition costs no redraw.
        if (active == f.active) continue;
        f.active = active;
        // A value being typed for it is dropped: it would not be applied.
        if (active && textEntry && textEntryParam == f.paramId) textEntry->finish(false);
        setFollowingLook(f.paramId, active);
    }
}

void QrEditor::setFollowingLook(int32_t paramId, bool following) {
    for (CControl* control : boundControls) {
        if (control->getTag() != paramId) continue;
        control->setMouseEnabled(!following);
        if (auto* slider = dynamic_cast<CSlider*>(control)) {
            slider->setValueColor(following ? kColorAccentFollowing : kColorAccent);
            slider->setFrameColor(following ? kColorFrameFollowing : kColorSliderFrame);
        }
        control->setDirty(true);
    }
    for (const ValueDisplay& display : valueDisplays) {
        if (display.paramId != paramId) continue;
        display.label->setMouseEnabled(!following);
        display.label->setFontColor(following ? kColorTextFollowing : kColorText);
        display.label->setDirty(true);
    }
}

void QrEditor::openTextEntry(CTextLabel* display, int32_t paramId) {
    if (!frame || !display || !display->getParentView() || !hasParam(paramId) || isFollowing(paramId)) return;
    // Only one field is open at a time; the earlier one is finished as accepted, so its text is
    // applied before the new field reads its value.
    if (textEntry) textEntry->finish(true);
    // The field starts from the value, also while the label shows why the
    // last text was refused.
    if (paramId == noticeParam) noticeParam = -1;
    const std::string value = paramText(paramId, paramNormalized(paramId));
    auto* field = new CTextEdit(display->getViewSize(), value.c_str());
    field->setFont(display->getFont());
    field->setFontColor(kColorText);
    field->setBackColor(kColorMenuBack);
    field->setFrameColor(kColorFrame);
    field->setSelectionColor(kColorAccent);
    field->setDoneFunction([this](CTextEdit* f, bool accepted) { textEntryDone(f, accepted); });
    // The container takes over the reference from new, so removing the field later also releases
    // it.
    display->getParentView()->addView(field);
    // Set before the focus moves, since textEntryDone() ignores a field that is not textEntry.
    textEntry = field;
    textEntryParam = paramId;
    frame->setFocusView(field);
    frame->requestKeyboardFocus();
}

void QrEditor::textEntryDone(CTextEdit* field, bool accepted) {
    // Stops a repeated call for a finished field, and a call during close(), which clears
    // textEntry first.
    if (!field || field != textEntry) return;
    // Text and id are copied before removeView(), which may destroy the field. textEntry is
    // cleared before applyText(), whose sync could otherwise try to finish the same field again.
    const std::string text = field->getText().getString();
    const int32_t id = textEntryParam;
    textEntry = nullptr;
    textEntryParam = -1;
    if (CViewContainer* parent = field->getParentView()) parent->removeView(field);
    if (accepted) applyText(id, text);
}

bool QrEditor::applyText(int32_t paramId, const std::string& text) {
    if (!hasParam(paramId) || isFollowing(paramId)) return false;
    const std::string t = trimmed(text);
    // Blank input leaves the value alone and shows no notice.
    if (t.empty()) return false;
    const QrParameterHost::TypedValue typed = parameters->readText(paramId, t);
    if (!typed.ok) {
        // The reason shows in the value label for a while.
        noticeParam = paramId;
        noticeText = typed.brief;
        noticeRefreshes = kNoticeRefreshes;
        syncFromHost();
        return false;
    }
    // Begin, perform and end make the typed value one complete edit for the host, like a short
    // drag.
    beginParamEdit(paramId);
    performParamEdit(paramId, typed.normalized);
    endParamEdit(paramId);
    // Shows the new value at once instead of at the next refresh.
    syncFromHost();
    return true;
}

bool QrEditor::hasParam(int32_t id) const { return parameters && parameters->has(id); }

double QrEditor::paramNormalized(int32_t id) const { return parameters ? parameters->normalized(id) : 0.0; }

void QrEditor::beginParamEdit(int32_t id) {
    if (parameters) parameters->beginEdit(id);
}

void QrEditor::endParamEdit(int32_t id) {
    if (parameters) parameters->endEdit(id);
}

void QrEditor::performParamEdit(int32_t id, double normalized) {
    if (parameters) parameters->performEdit(id, normalized);
}

std::string QrEditor::paramText(int32_t id, double normalized) const {
    return parameters ? parameters->text(id, normalized) : std::string();
}

double QrEditor::paramDefault(int32_t id) const {
    // -1 lies outside the normalized range of 0 to 1, so it cannot be mistaken for a real default.
    return parameters ? parameters->defaultNormalized(id) : -1.0;
}

}  // namespace quorelle
