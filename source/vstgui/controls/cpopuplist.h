#pragma once
// The contents of an option menu's pop-up: the entries one per row, one row
// highlighted. Knows its size, draws itself and maps points and keys to rows;
// the window around it belongs to the platform.

#include <vector>

#include "vstgui/ccolor.h"
#include "vstgui/cfont.h"
#include "vstgui/cgeometry.h"
#include "vstgui/iplatform.h"

namespace VSTGUI {

class CDrawContext;

class CPopupList {
public:
    struct Entry {
        UTF8String title;
        bool selectable;
    };
    struct Look {
        CFontRef font;
        CColor textColor;
        CColor backColor;
        CColor frameColor;
        CColor highlightColor;
    };

    CPopupList(std::vector<Entry> entries, int32_t highlighted, const Look& look, CCoord minWidth);

    /// Width and height in pixels.
    CPoint getSize() const { return size; }
    int32_t getHighlighted() const { return highlighted; }
    /// The selectable row under `where`, or −1.
    int32_t rowAt(const CPoint& where) const;
    /// Highlights `row` (−1 for none); true when that changed the highlight.
    bool highlight(int32_t row);
    /// Moves the highlight by a key; true when it moved.
    bool moveHighlight(VirtualKey key);
    CRect rowRect(int32_t row) const;
    void draw(CDrawContext* context) const;

private:
    int32_t step(int32_t from, int32_t direction) const;

    std::vector<Entry> entries;
    int32_t highlighted;
    Look look;
    CCoord rowHeight;
    CPoint size;
};

}  // namespace VSTGUI
