#pragma once
// Font descriptions and the shared fonts.

#include "vstgui/vstguibase.h"

namespace VSTGUI {

enum CTxtFace : int32_t { kNormalFace = 0, kBoldFace = 1 << 1, kItalicFace = 1 << 2 };

/// A font by family name, size in pixels and style bits (CTxtFace).
class CFontDesc : public CBaseObject {
public:
    CFontDesc(const UTF8String& name = "", CCoord size = 0, int32_t style = 0)
        : name(name), size(size), style(style) {}

    const UTF8String& getName() const { return name; }
    CCoord getSize() const { return size; }
    int32_t getStyle() const { return style; }
    void setName(const UTF8String& n) { name = n; }
    void setSize(CCoord s) { size = s; }
    void setStyle(int32_t s) { style = s; }

private:
    UTF8String name;
    CCoord size;
    int32_t style;
};

using CFontRef = CFontDesc*;

/// The shared fonts; they exist between VSTGUI::init() and VSTGUI::exit() and
/// are none outside that span.
extern CFontRef kSystemFont;
extern CFontRef kNormalFontVeryBig;
extern CFontRef kNormalFontBig;
extern CFontRef kNormalFont;
extern CFontRef kNormalFontSmall;
extern CFontRef kNormalFontSmaller;
extern CFontRef kNormalFontVerySmall;
extern CFontRef kSymbolFont;

/// Starts the toolkit: creates the shared fonts. Calls nest; only the first one
/// does the work. The handle is the module's, kept for platforms that need it.
void init(void* moduleHandle = nullptr);
/// Ends what the matching init() started; the last call releases the shared fonts.
void exit();

}  // namespace VSTGUI
