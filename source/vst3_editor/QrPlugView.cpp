/*
 * Shows the framework's editor in a host's window and feeds it from the host. The constructor
 * builds the parameter host and then the editor; open() gives the editor the host's parent window
 * and borrows its frame, and close() gives the frame up. Timer messages become refreshes, and
 * forwarded keys pass through keyFromHost before the editor gets them. A null frame means closed,
 * and open(), close() and getFrameSize() all branch on it.
 */
#include "vst3_editor/QrPlugView.h"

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
    // Named key codes are tried first, then the number pad, then the character, and last the key
    // codes that carry ASCII. A key that none of them matches comes back with only its modifiers
    // filled in.
    KeyEvent e;
    if (modifiers & kModShift) e.modifiers |= kShift;
    if (modifiers & kModAlternate) e.modifiers |= kAlt;
    // Either bit becomes kControl, so a shortcut works with whichever of the two the host reports.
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
    // Number pad digits run in order: code 27 is 27 - 24 = 3 places after '0', so '3'.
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
    // Control characters below 0x20 that the switch left are dropped, and so are surrogates, since
    // one char16 holds only half of such a character.
    if (key >= 0x20 && (key < 0xd800 || key > 0xdfff)) {
        e.character = key;
    } else if (key == 0 && keyCode >= kKeyFirstAscii + 0x20 && keyCode < kKeyFirstAscii + 0x7f) {
        // Reached for codes 160 to 254, which are ASCII 0x20 to 0x7e. Letters arrive as capitals,
        // so code 193 gives 65, 'A', and without Shift becomes 97, 'a'.
        auto c = static_cast<char32_t>(keyCode - kKeyFirstAscii);
        if (c >= 'A' && c <= 'Z' && !(modifiers & kModShift)) c += 'a' - 'A';
        e.character = c;
    }
    return e;
}

}  // namespace

QrPlugView::QrPlugView(QrEditController* controller, const EditorFactory& makeEditor)
    : VSTGUIEditor(controller), editController(controller) {
    // Without a controller, parameters stays null and the factory is handed null.
    if (controller) parameters = std::make_unique<QrControllerParameters>(controller);
    editor = makeEditor(parameters.get());
    // The callback keeps a bare this, which holds because the view owns the editor.
    editor->setDisplayScaleListener([this](double scale) { VSTGUIEditor::onDisplayScaleChanged(scale); });
    setIdleRate(QrEditor::kRefreshMs);
}

// Members go in reverse order of declaration, so the editor is destroyed before the parameter host
// it was given.
QrPlugView::~QrPlugView() = default;

bool QrPlugView::getFrameSize(CRect& size) {
    if (frame) return VSTGUIEditor::getFrameSize(size);
    editor->getEditorSize(size);
    return true;
}

bool PLUGIN_API QrPlugView::open(void* parent, const PlatformType& platformType) {
    if (frame) return false;
    const QrEditController::HostCall call(editController);
    // The frame's run loop can carry the controller's deferred calls.
    if (editController) editController->setEditorFrame(plugFrame);
    if (!editor->open(parent, platformType)) return false;
    // Set only on success, so after a failed open the view still counts as closed and can be tried
    // again.
    frame = editor->getFrame();
    return true;
}

void PLUGIN_API QrPlugView::close() {
    if (!frame) return;
    const QrEditController::HostCall call(editController);
    if (editController) editController->setEditorFrame(nullptr);
    editor->close();
    // The frame came from the editor; clearing the pointer lets the view be opened again and
    // getFrameSize() ask the editor.
    frame = nullptr;
}

CMessageResult QrPlugView::notify(CBaseObject*, IdStringPtr message) {
    if (message != CVSTGUITimer::kMsgTimer) return kMessageUnknown;
    editor->refresh();
    return kMessageNotified;
}

Steinberg::tresult PLUGIN_API QrPlugView::onKeyDown(Steinberg::char16 key, Steinberg::int16 keyCode,
                                                    Steinberg::int16 modifiers) {
    const QrEditController::HostCall call(editController);
    keyDownUsed = editor->onKeyDown(keyFromHost(key, keyCode, modifiers));
    return keyDownUsed ? Steinberg::kResultTrue : Steinberg::kResultFalse;
}

Steinberg::tresult PLUGIN_API QrPlugView::onKeyUp(Steinberg::char16, Steinberg::int16, Steinberg::int16) {
    // The release of a key the field used is the field's too.
    const bool used = keyDownUsed;
    // Cleared so that one used press claims one release.
    keyDownUsed = false;
    return used ? Steinberg::kResultTrue : Steinberg::kResultFalse;
}

}  // namespace quorelle
