#pragma once
// A display of a fixed text that the code sets.

#include "vstgui/controls/cparamdisplay.h"

namespace VSTGUI {

class CTextLabel : public CParamDisplay {
public:
    CTextLabel(const CRect& size, UTF8StringPtr text = nullptr, CBitmap* background = nullptr,
               int32_t style = 0);

    /// Changes the text; the label is repainted at the next idle.
    virtual void setText(const UTF8String& text);
    virtual const UTF8String& getText() const { return text; }

    void draw(CDrawContext* context) override;

private:
    UTF8String text;
};

}  // namespace VSTGUI
