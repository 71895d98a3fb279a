#pragma once
// A view with a value between a minimum and a maximum, a tag and a listener.
// Setting the value from code never informs the listener; user gestures do,
// bracketed by beginEdit and endEdit.

#include "vstgui/cbitmap.h"
#include "vstgui/controls/icontrollistener.h"
#include "vstgui/cview.h"

namespace VSTGUI {

class CControl : public CView {
public:
    CControl(const CRect& size, IControlListener* listener = nullptr, int32_t tag = -1,
             CBitmap* background = nullptr);

    /// Sets the value, clamped to [min, max]. The listener is not called.
    virtual void setValue(float val);
    virtual float getValue() const { return value; }
    /// Sets min + normalized × range; `val` is clamped to [0, 1].
    virtual void setValueNormalized(float val);
    virtual float getValueNormalized() const;
    virtual void setMin(float val) { vmin = val; }
    virtual float getMin() const { return vmin; }
    virtual void setMax(float val) { vmax = val; }
    virtual float getMax() const { return vmax; }
    float getRange() const { return getMax() - getMin(); }
    /// The value the default-value gestures (control-click, double-click) set;
    /// the middle of the range until one is set.
    virtual void setDefaultValue(float val) {
        defaultValue = val;
        hasDefaultValue = true;
    }
    virtual float getDefaultValue() const {
        return hasDefaultValue ? defaultValue : getMin() + getRange() / 2;
    }
    /// Normalized change per wheel notch (a tenth of it with Shift held); 0.1 unless changed.
    virtual void setWheelInc(float val) { wheelInc = val; }
    virtual float getWheelInc() const { return wheelInc; }

    virtual void setTag(int32_t val);
    int32_t getTag() const { return tag; }
    virtual void setListener(IControlListener* l) { listener = l; }
    IControlListener* getListener() const { return listener; }

    /// Starts a gesture; nested calls count, only the outermost reaches the listener.
    virtual void beginEdit();
    virtual void endEdit();
    bool isEditing() const { return editing > 0; }
    /// Tells the listener that the user changed the value.
    virtual void valueChanged();

    /// Clamps the value back into [min, max].
    void bounceValue();
    /// The default-value gestures: a left click with only the control key held,
    /// or the second press of a left double-click, sets the default value as
    /// one complete edit (none when the value is the default already). True
    /// when it was such a gesture.
    virtual bool checkDefaultValue(CButtonState button);

    /// A control is dirty when flagged or when its value moved since it was last drawn.
    bool isDirty() const override;
    void setDirty(bool state = true) override;

    CBitmap* getBackground() const { return background.get(); }

protected:
    IControlListener* listener;
    int32_t tag;
    float value = 0.f;
    float vmin = 0.f;
    float vmax = 1.f;
    float defaultValue = 0.5f;
    bool hasDefaultValue = false;
    float wheelInc = 0.1f;

private:
    float drawnValue = 1.f;
    int32_t editing = 0;
    SharedPointer<CBitmap> background;
};

}  // namespace VSTGUI
