#pragma once
// A framed button that switches between its minimum (off) and its maximum
// (on). A click, a press and a release inside it, switches it over as one
// gesture; a release outside leaves it as it was. Off, it shows its off title
// on the off fill; on (a value above the middle), its on title on the on fill.
// While a press that may switch it lasts, the frame is drawn twice as wide.

#include "vstgui/ccolor.h"
#include "vstgui/cfont.h"
#include "vstgui/controls/ccontrol.h"

namespace VSTGUI {

class CToggleButton : public CControl {
public:
    /// Titles centred in the font kSystemFont; white text and frame on a black fill.
    CToggleButton(const CRect& size, IControlListener* listener = nullptr, int32_t tag = -1,
                  UTF8StringPtr offTitle = nullptr, UTF8StringPtr onTitle = nullptr);

    void setTitles(const UTF8String& off, const UTF8String& on) {
        offTitle = off;
        onTitle = on;
    }
    const UTF8String& getTitle(bool on) const { return on ? onTitle : offTitle; }
    void setFont(CFontRef f) { font = f; }
    CFontRef getFont() const { return font.get(); }
    void setFontColor(const CColor& c) { fontColor = c; }
    CColor getFontColor() const { return fontColor; }
    /// The titles' colour while on; the off one unless set.
    void setOnFontColor(const CColor& c) { onFontColor = c; }
    CColor getOnFontColor() const { return onFontColor; }
    void setFrameColor(const CColor& c) { frameColor = c; }
    CColor getFrameColor() const { return frameColor; }
    void setOffFillColor(const CColor& c) { offFillColor = c; }
    CColor getOffFillColor() const { return offFillColor; }
    void setOnFillColor(const CColor& c) { onFillColor = c; }
    CColor getOnFillColor() const { return onFillColor; }

    bool isOn() const { return getValueNormalized() > 0.5f; }

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseCancel() override;

private:
    UTF8String offTitle;
    UTF8String onTitle;
    SharedPointer<CFontDesc> font;
    CColor fontColor = kWhiteCColor;
    CColor onFontColor = kWhiteCColor;
    CColor frameColor = kWhiteCColor;
    CColor offFillColor = kBlackCColor;
    CColor onFillColor = kBlackCColor;
    bool pressedInside = false;
};

}  // namespace VSTGUI
