#pragma once
// The receiver of a control's user changes and gestures.

#include <cstdint>

#include "vstgui/cbuttonstate.h"

namespace VSTGUI {

class CControl;

class IControlListener {
public:
    virtual ~IControlListener() = default;
    /// The user changed the control's value (never called for values set by code).
    virtual void valueChanged(CControl* control) = 0;
    /// A click with modifiers; a result other than 0 consumes it.
    virtual int32_t controlModifierClicked(CControl* /*control*/, CButtonState /*buttons*/) { return 0; }
    /// A user gesture starts; value changes follow until controlEndEdit.
    virtual void controlBeginEdit(CControl* /*control*/) {}
    virtual void controlEndEdit(CControl* /*control*/) {}
    virtual void controlTagWillChange(CControl* /*control*/) {}
    virtual void controlTagDidChange(CControl* /*control*/) {}
};

}  // namespace VSTGUI
