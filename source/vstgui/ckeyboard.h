#pragma once
// Key presses as views receive them, and the keyboard side of a platform
// frame: its window hands key presses to the toolkit's frame, and it can ask
// for the keyboard focus (from the host that embeds it, or directly).

#include <cstdint>

#include "vstgui/cbuttonstate.h"

namespace VSTGUI {

/// Keys that edit or move instead of typing a character.
enum class EditKey : int32_t {
    kNone,
    kBackspace,
    kDelete,
    kLeft,
    kRight,
    kUp,
    kDown,
    kHome,
    kEnd,
    kReturn,  ///< Return and the keypad's Enter
    kEscape,
    kTab,
};

/// One key press: either a character (a Unicode code point) or an edit key,
/// with the modifier keys held (kShift, kControl, kAlt, kApple of CButton).
struct KeyEvent {
    char32_t character = 0;  ///< 0 when the key types nothing
    EditKey key = EditKey::kNone;
    int32_t modifiers = 0;
};

/// What a platform frame hands its key presses to (the CFrame).
class IPlatformKeyboardCallback {
public:
    virtual ~IPlatformKeyboardCallback() = default;
    /// True when a view used the key.
    virtual bool platformOnKeyDown(const KeyEvent& event) = 0;
};

/// The keyboard of a platform frame. Platform frames whose windows take key
/// presses implement it beside IPlatformFrame.
class IPlatformKeyboard {
public:
    virtual ~IPlatformKeyboard() = default;
    /// Key presses reaching the frame's window go to `callback`; none drops them.
    virtual void setKeyboardCallback(IPlatformKeyboardCallback* callback) = 0;
    /// Asks for the keyboard focus: from the embedding host when there is one
    /// (XEmbed's request-focus on X11), otherwise directly.
    virtual void requestFocus() = 0;
    /// True while the frame's window has the keyboard focus.
    virtual bool hasFocus() const = 0;
};

}  // namespace VSTGUI
