#pragma once
// A box with a title to its right. A click (press and release inside) toggles
// the value between min and max; value above the middle shows a check mark.

#include "vstgui/ccolor.h"
#include "vstgui/cfont.h"
#include "vstgui/controls/ccontrol.h"

namespace VSTGUI {

class CCheckBox : public CControl {
public:
    /// Title font kSystemFont in white; a white box with a black frame and a red mark.
    CCheckBox(const CRect& size, IControlListener* listener = nullptr, int32_t tag = -1,
              UTF8StringPtr title = nullptr, CBitmap* bitmap = nullptr, int32_t style = 0);

    void setTitle(const UTF8String& t) { title = t; }
    const UTF8String& getTitle() const { return title; }
    void setFont(CFontRef f) { font = f; }
    CFontRef getFont() const { return font.get(); }
    void setFontColor(const CColor& c) { fontColor = c; }
    CColor getFontColor() const { return fontColor; }
    void setBoxFrameColor(const CColor& c) { boxFrameColor = c; }
    CColor getBoxFrameColor() const { return boxFrameColor; }
    void setBoxFillColor(const CColor& c) { boxFillColor = c; }
    CColor getBoxFillColor() const { return boxFillColor; }
    void setCheckMarkColor(const CColor& c) { checkMarkColor = c; }
    CColor getCheckMarkColor() const { return checkMarkColor; }
    int32_t getStyle() const { return style; }

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseCancel() override;

private:
    /// Sets the value; true when it changed.
    bool changeValue(float v);

    UTF8String title;
    int32_t style;
    SharedPointer<CFontDesc> font;
    CColor fontColor = kWhiteCColor;
    CColor boxFrameColor = kBlackCColor;
    CColor boxFillColor = kWhiteCColor;
    CColor checkMarkColor = kRedCColor;
    float previousValue = 0.f;
    bool highlight = false;
};

}  // namespace VSTGUI
