/*
 * Creates and releases the toolkit's shared fonts from one table, counting nested init() and
 * exit() calls so that only the outermost pair touches them.
 */
#include "vstgui/cfont.h"

namespace VSTGUI {

CFontRef kSystemFont = nullptr;
CFontRef kNormalFontVeryBig = nullptr;
CFontRef kNormalFontBig = nullptr;
CFontRef kNormalFont = nullptr;
CFontRef kNormalFontSmall = nullptr;
CFontRef kNormalFontSmaller = nullptr;
CFontRef kNormalFontVerySmall = nullptr;
CFontRef kSymbolFont = nullptr;

namespace {

int initCount = 0;

struct SharedFont {
    CFontRef* font;
    const char* name;
    CCoord size;
};

// The faces and sizes of the editor's text, in the order they are set up.
const SharedFont kSharedFonts[] = {
    {&kSystemFont, "Arial", 15},          {&kNormalFontVeryBig, "Arial", 23},
    {&kNormalFontBig, "Arial", 18},       {&kNormalFont, "Arial", 15},
    {&kNormalFontSmall, "Arial", 14},     {&kNormalFontSmaller, "Arial", 13},
    {&kNormalFontVerySmall, "Arial", 11}, {&kSymbolFont, "Symbol", 16},
};

}  // namespace

void init(void* /*moduleHandle*/) {
    // The count rises even when the fonts already exist, so two init() calls need two exit() calls
    // before the fonts go.
    if (initCount++ > 0) return;
    for (const auto& f : kSharedFonts) *f.font = new CFontDesc(f.name, f.size);
}

void exit() {
    // An exit() without a matching init() leaves the count at 0 instead of driving it negative.
    if (initCount == 0 || --initCount > 0) return;
    for (const auto& f : kSharedFonts) {
        (*f.font)->forget();
        *f.font = nullptr;
    }
}

}  // namespace VSTGUI
