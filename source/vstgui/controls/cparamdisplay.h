#pragma once
// A control that shows one line of text on an optional background and frame:
// the common part of text labels and option menus.

#include "vstgui/ccolor.h"
#include "vstgui/cdrawcontext.h"
#include "vstgui/cfont.h"
#include "vstgui/controls/ccontrol.h"

namespace VSTGUI {

class CParamDisplay : public CControl {
public:
    enum Style : int32_t {
        kNoFrame = 1 << 2,      ///< no frame around the background
        kNoTextStyle = 1 << 5,  ///< no text
        kNoDrawStyle = 1 << 6,  ///< draws nothing at all
    };

    /// Font kNormalFont, white text on black with a black frame of width 1,
    /// centred text.
    CParamDisplay(const CRect& size, CBitmap* background = nullptr, int32_t style = 0);

    void setFont(CFontRef font) { fontID = font; }
    CFontRef getFont() const { return fontID.get(); }
    void setFontColor(const CColor& color) { fontColor = color; }
    CColor getFontColor() const { return fontColor; }
    void setBackColor(const CColor& color) { backColor = color; }
    CColor getBackColor() const { return backColor; }
    void setFrameColor(const CColor& color) { frameColor = color; }
    CColor getFrameColor() const { return frameColor; }
    void setFrameWidth(CCoord width) { frameWidth = width; }
    CCoord getFrameWidth() const { return frameWidth; }
    void setHoriAlign(CHoriTxtAlign align) { horiTxtAlign = align; }
    CHoriTxtAlign getHoriAlign() const { return horiTxtAlign; }
    /// Space kept free between the text and the left and right (x) and the top and bottom (y) edges.
    void setTextInset(const CPoint& inset) { textInset = inset; }
    CPoint getTextInset() const { return textInset; }
    void setStyle(int32_t val) { style = val; }
    int32_t getStyle() const { return style; }

protected:
    /// Background fill and frame, unless the view is transparent.
    void drawBack(CDrawContext* context);
    /// `text` in the font, colour and alignment of this display, inside the insets.
    void drawPlatformText(CDrawContext* context, const UTF8String& text);
    /// `text` in the font, colour and alignment of this display, inside `rect`.
    void drawTextIn(CDrawContext* context, const UTF8String& text, const CRect& rect);

    int32_t style;

private:
    SharedPointer<CFontDesc> fontID;
    CColor fontColor = kWhiteCColor;
    CColor backColor = kBlackCColor;
    CColor frameColor = kBlackCColor;
    CCoord frameWidth = 1;
    CHoriTxtAlign horiTxtAlign = kCenterText;
    CPoint textInset;
};

}  // namespace VSTGUI
