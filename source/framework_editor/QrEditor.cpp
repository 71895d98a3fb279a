#include "QrEditor.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "framework/QrEditController.h"
#include "framework_editor/EditorPalette.h"
#include "framework_editor/QrXYPad.h"
#include "params/ValueText.h"
#include "pluginterfaces/base/ustring.h"
#include "vstgui/cframe.h"

using namespace VSTGUI;

namespace quorelle {
namespace {

// IPlugView's virtual key codes (VirtualKeyCodes) and modifier bits (KeyModifier).
enum PlugViewKey : Steinberg::int16 {
    kKeyBack = 1,
    kKeyTab = 2,
    kKeyReturn = 4,
    kKeyEscape = 6,
    kKeySpace = 7,
    kKeyEnd = 9,
    kKeyHome = 10,
    kKeyLeft = 11,
    kKeyUp = 12,
    kKeyRight = 13,
    kKeyDown = 14,
    kKeyEnter = 19,
    kKeyDelete = 22,
    kKeyNumpad0 = 24,
    kKeyNumpad9 = 33,
    kKeyMultiply = 34,
    kKeyAdd = 35,
    kKeySeparator = 36,
    kKeySubtract = 37,
    kKeyDecimal = 38,
    kKeyDivide = 39,
    kKeyFirstAscii = 128,  ///< digits and capitals as key codes: their ASCII code plus this
};
enum PlugViewModifier : Steinberg::int16 {
    kModShift = 1 << 0,
    kModAlternate = 1 << 1,
    kModCommand = 1 << 2,  ///< the Ctrl key outside macOS
    kModControl = 1 << 3,
};

// A key a host forwards, as the toolkit's views take keys.
KeyEvent keyFromHost(Steinberg::char16 key, Steinberg::int16 keyCode, Steinberg::int16 modifiers) {
    KeyEvent e;
    if (modifiers & kModShift) e.modifiers |= kShift;
    if (modifiers & kModAlternate) e.modifiers |= kAlt;
    if (modifiers & (kModCommand | kModControl)) e.modifiers |= kControl;
    switch (keyCode) {
        case kKeyBack:
            e.key = EditKey::kBackspace;
            return e;
        case kKeyTab:
            e.key = EditKey::kTab;
            return e;
        case kKeyReturn:
        case kKeyEnter:
            e.key = EditKey::kReturn;
            return e;
        case kKeyEscape:
            e.key = EditKey::kEscape;
            return e;
        case kKeyEnd:
            e.key = EditKey::kEnd;
            return e;
        case kKeyHome:
            e.key = EditKey::kHome;
            return e;
        case kKeyLeft:
            e.key = EditKey::kLeft;
            return e;
        case kKeyUp:
            e.key = EditKey::kUp;
            return e;
        case kKeyRight:
            e.key = EditKey::kRight;
            return e;
        case kKeyDown:
            e.key = EditKey::kDown;
            return e;
        case kKeyDelete:
            e.key = EditKey::kDelete;
            return e;
        case kKeySpace:
            e.character = ' ';
            return e;
        case kKeyMultiply:
            e.character = '*';
            return e;
        case kKeyAdd:
            e.character = '+';
            return e;
        case kKeySeparator:
            e.character = ',';
            return e;
        case kKeySubtract:
            e.character = '-';
            return e;
        case kKeyDecimal:
            e.character = '.';
            return e;
        case kKeyDivide:
            e.character = '/';
            return e;
        default:
            break;
    }
    if (keyCode >= kKeyNumpad0 && keyCode <= kKeyNumpad9) {
        e.character = static_cast<char32_t>('0' + (keyCode - kKeyNumpad0));
        return e;
    }
    // Some hosts send control characters as characters.
    switch (key) {
        case '\b':
            e.key = EditKey::kBackspace;
            return e;
        case '\t':
            e.key = EditKey::kTab;
            return e;
        case '\r':
        case '\n':
            e.key = EditKey::kReturn;
            return e;
        case 0x1b:
            e.key = EditKey::kEscape;
            return e;
        case 0x7f:
            e.key = EditKey::kDelete;
            return e;
        default:
            break;
    }
    if (key >= 0x20 && (key < 0xd800 || key > 0xdfff)) {
        e.character = key;
    } else if (key == 0 && keyCode >= kKeyFirstAscii + 0x20 && keyCode < kKeyFirstAscii + 0x7f) {
        auto c = static_cast<char32_t>(keyCode - kKeyFirstAscii);
        if (c >= 'A' && c <= 'Z' && !(modifiers & kModShift)) c += 'a' - 'A';
        e.character = c;
    }
    return e;
}

std::string trimmed(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return text.substr(begin, end - begin);
}

// How long a refused text's reason stays in the value label, in refreshes.
constexpr int32_t kNoticeRefreshes = 25;

}  // namespace

QrEditor::QrEditor(QrEditController* controller) : VSTGUIEditor(controller), editController(controller) {
    setIdleRate(80);
}

QrEditor::~QrEditor() = default;

void QrEditor::getEditorSize(CRect& rect) { rect = CRect(0, 0, 400, 300); }

bool QrEditor::getFrameSize(CRect& size) {
    if (frame) return VSTGUIEditor::getFrameSize(size);
    getEditorSize(size);
    return true;
}

// open() and close() serve the host's attached() and removed(), and the key
// calls are the host's too: each holds a HostCall, so that edits they lead to
// wait for the UI thread's next turn (see QrEditController).

bool PLUGIN_API QrEditor::open(void* parent, const PlatformType& platformType) {
    if (frame) return false;
    const QrEditController::HostCall call(editController);
    // The frame's run loop can carry the controller's deferred calls.
    if (editController) editController->setEditorFrame(plugFrame);
    CRect size;
    getEditorSize(size);
    frame = new CFrame(size, this);
    if (!frame->open(parent, platformType)) {
        frame->forget();
        frame = nullptr;
        return false;
    }
    createViews(frame);
    isOpening = false;
    syncFromController();
    frame->setDirty(true);
    return true;
}

void PLUGIN_API QrEditor::close() {
    if (!frame) return;
    const QrEditController::HostCall call(editController);
    if (editController) editController->setEditorFrame(nullptr);
    // An open text field goes with the frame without applying its text.
    textEntry = nullptr;
    frame->close();
    frame = nullptr;
    boundControls.clear();
    valueDisplays.clear();
    readouts.clear();
    pads.clear();
}

CMessageResult QrEditor::notify(CBaseObject* sender, IdStringPtr message) {
    const CMessageResult result = VSTGUIEditor::notify(sender, message);
    if (message == CVSTGUITimer::kMsgTimer) {
        // The timer is the UI thread's own turn: what host calls left waiting can go out.
        if (editController && editController->hasDeferred()) editController->sendDeferred();
        if (noticeRefreshes > 0 && --noticeRefreshes == 0) noticeParam = -1;
        syncFromController();
    }
    return result;
}

void QrEditor::syncFromController() {
    if (!frame || !editController) return;
    isSyncing = true;
    for (CControl* control : boundControls) {
        const int32_t id = control->getTag();
        if (!hasParam(id)) continue;
        const double v = editController->getParamNormalized(static_cast<Steinberg::Vst::ParamID>(id));
        if (std::fabs(static_cast<double>(control->getValueNormalized()) - v) > 1e-6) {
            control->setValueNormalized(static_cast<float>(v));
            control->setDirty(true);
        }
    }
    for (const ValueDisplay& display : valueDisplays) {
        const auto id = static_cast<Steinberg::Vst::ParamID>(display.paramId);
        const std::string text =
            display.paramId == noticeParam
                ? noticeText
                : editController->getParamRegistry().formatValue(id, editController->getParamNormalized(id));
        if (display.label->getText().getString() != text) {
            display.label->setText(text);
            display.label->setDirty(true);
        }
    }
    // Pads draw the controller's values: automation, presets and the sliders
    // of their parameters move the puck too.
    for (QrXYPad* pad : pads) pad->refresh();
    isSyncing = false;
}

void QrEditor::valueChanged(CControl* control) {
    if (isOpening || isSyncing || !control || !editController) return;
    const auto id = static_cast<Steinberg::Vst::ParamID>(control->getTag());
    const double v = control->getValueNormalized();
    static_cast<Steinberg::Vst::IEditController*>(editController)->setParamNormalized(id, v);
    editController->performEdit(id, v);
    showReadout(control, control->isEditing());
}

void QrEditor::controlBeginEdit(CControl* control) {
    if (control && editController && hasParam(control->getTag()))
        editController->beginEdit(static_cast<Steinberg::Vst::ParamID>(control->getTag()));
    showReadout(control, true);
}

void QrEditor::controlEndEdit(CControl* control) {
    if (control && editController && hasParam(control->getTag()))
        editController->endEdit(static_cast<Steinberg::Vst::ParamID>(control->getTag()));
    showReadout(control, false);
}

void QrEditor::addReadout(CControl* control, CTextLabel* label, const std::string& prefix) {
    if (!control || !label) return;
    label->setVisible(false);
    label->setMouseEnabled(false);
    readouts.push_back({control, label, prefix});
}

void QrEditor::showReadout(CControl* control, bool visible) {
    for (const Readout& r : readouts) {
        if (r.control != control) continue;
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

Steinberg::tresult PLUGIN_API QrEditor::onKeyDown(Steinberg::char16 key, Steinberg::int16 keyCode,
                                                  Steinberg::int16 modifiers) {
    const QrEditController::HostCall call(editController);
    keyDownUsed = frame && frame->getFocusView() && frame->onKeyDown(keyFromHost(key, keyCode, modifiers));
    return keyDownUsed ? Steinberg::kResultTrue : Steinberg::kResultFalse;
}

Steinberg::tresult PLUGIN_API QrEditor::onKeyUp(Steinberg::char16, Steinberg::int16, Steinberg::int16) {
    // The release of a key the field used is the field's too.
    const bool used = keyDownUsed;
    keyDownUsed = false;
    return used ? Steinberg::kResultTrue : Steinberg::kResultFalse;
}

void QrEditor::openTextEntry(CTextLabel* display, int32_t paramId) {
    if (!frame || !display || !display->getParentView() || !hasParam(paramId)) return;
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
    display->getParentView()->addView(field);
    textEntry = field;
    textEntryParam = paramId;
    frame->setFocusView(field);
    frame->requestKeyboardFocus();
}

void QrEditor::textEntryDone(CTextEdit* field, bool accepted) {
    if (!field || field != textEntry) return;
    const std::string text = field->getText().getString();
    const int32_t id = textEntryParam;
    textEntry = nullptr;
    textEntryParam = -1;
    if (CViewContainer* parent = field->getParentView()) parent->removeView(field);
    if (accepted) applyText(id, text);
}

bool QrEditor::applyText(int32_t paramId, const std::string& text) {
    if (!hasParam(paramId)) return false;
    const ParamDescriptor* row = editController->getParamRegistry().find(static_cast<uint32_t>(paramId));
    const std::string t = trimmed(text);
    if (!row || t.empty()) return false;
    // The controller reads the text the same way; here the reason for a
    // refusal shows in the value label for a while.
    const ValueReading reading = readValue(*row, t);
    if (!reading.ok) {
        noticeParam = paramId;
        noticeText = reading.brief;
        noticeRefreshes = kNoticeRefreshes;
        syncFromController();
        return false;
    }
    Steinberg::Vst::String128 wide{};
    Steinberg::UString(wide, 128).fromAscii(t.c_str());
    Steinberg::Vst::ParamValue value = 0;
    if (editController->getParamValueByString(static_cast<Steinberg::Vst::ParamID>(paramId), wide, value) !=
        Steinberg::kResultOk)
        return false;
    beginParamEdit(paramId);
    performParamEdit(paramId, value);
    endParamEdit(paramId);
    syncFromController();
    return true;
}

bool QrEditor::hasParam(int32_t id) const {
    return editController && editController->getParamRegistry().find(static_cast<uint32_t>(id)) != nullptr;
}

double QrEditor::paramNormalized(int32_t id) const {
    return editController ? editController->getParamNormalized(static_cast<Steinberg::Vst::ParamID>(id))
                          : 0.0;
}

void QrEditor::beginParamEdit(int32_t id) {
    if (editController) editController->beginEdit(static_cast<Steinberg::Vst::ParamID>(id));
}

void QrEditor::endParamEdit(int32_t id) {
    if (editController) editController->endEdit(static_cast<Steinberg::Vst::ParamID>(id));
}

std::string QrEditor::paramText(int32_t id, double normalized) const {
    if (!hasParam(id)) return std::string();
    return editController->getParamRegistry().formatValue(static_cast<uint32_t>(id), normalized);
}

double QrEditor::paramDefault(int32_t id) const {
    if (!hasParam(id)) return -1.0;
    const Steinberg::Vst::Parameter* parameter =
        editController->getParameterObject(static_cast<Steinberg::Vst::ParamID>(id));
    return parameter ? parameter->getInfo().defaultNormalizedValue : -1.0;
}

void QrEditor::performParamEdit(int32_t id, double normalized) {
    if (!editController) return;
    const auto pid = static_cast<Steinberg::Vst::ParamID>(id);
    static_cast<Steinberg::Vst::IEditController*>(editController)->setParamNormalized(pid, normalized);
    editController->performEdit(pid, normalized);
}

}  // namespace quorelle
