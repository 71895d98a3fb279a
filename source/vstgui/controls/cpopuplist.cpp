/*
 * Lays out, draws and navigates the rows of a pop-up. The constructor fixes the row height and the
 * overall size; rowRect and rowAt convert between rows and points with the same one-pixel offset,
 * so they have to change together. Keys go through step to find a target row and then through
 * highlight, which keeps the highlighted row at −1 or on a selectable entry.
 */
#include "vstgui/controls/cpopuplist.h"

#include <algorithm>
#include <cmath>

#include "vstgui/cdrawcontext.h"
#include "vstgui/iplatform.h"

namespace VSTGUI {

namespace {
constexpr CCoord kTextMargin = 6;
constexpr CCoord kRowPadding = 6;
}  // namespace

CPopupList::CPopupList(std::vector<Entry> entries_, int32_t highlighted_, const Look& look, CCoord minWidth)
    : entries(std::move(entries_)), highlighted(-1), look(look) {
    const CCoord fontSize = look.font ? look.font->getSize() : 12;
    // A font of size 12 gives rows of 12 + 6 = 18; rounding up keeps the row edges on whole
    // pixels.
    rowHeight = std::ceil(fontSize + kRowPadding);
    // Text widths are measured with the drawing code itself.
    CCoord width = minWidth;
    // Without a measuring context the width stays at minWidth.
    if (auto context = getPlatformFactory().createMeasuringContext()) {
        context->setFont(look.font);
        for (const auto& e : entries)
            width = std::max(width, context->getStringWidth(e.title) + 2 * kTextMargin);
    }
    // The extra 2 is one pixel of frame above and below the rows: three rows of 18 give a height
    // of 56.
    size = CPoint(std::ceil(width), rowHeight * static_cast<CCoord>(entries.size()) + 2);
    highlight(highlighted_);
}

CRect CPopupList::rowRect(int32_t row) const {
    return CRect(1, 1 + rowHeight * row, size.x - 1, 1 + rowHeight * (row + 1));
}

int32_t CPopupList::rowAt(const CPoint& where) const {
    if (where.x < 0 || where.x >= size.x || where.y < 1) return -1;
    // With rows of 18, y = 19 gives floor(18 / 18) = 1, the second row, as in rowRect. The bottom
    // frame pixel yields entries.size() and is rejected below.
    const auto row = static_cast<int32_t>(std::floor((where.y - 1) / rowHeight));
    if (row < 0 || row >= static_cast<int32_t>(entries.size()) ||
        !entries[static_cast<size_t>(row)].selectable)
        return -1;
    return row;
}

bool CPopupList::highlight(int32_t row) {
    if (row < -1 || row >= static_cast<int32_t>(entries.size())) row = -1;
    if (row >= 0 && !entries[static_cast<size_t>(row)].selectable) row = -1;
    if (row == highlighted) return false;
    highlighted = row;
    return true;
}

// The row `from` itself is not tested, so −1 and n are valid starts just outside the list. The
// search does not wrap round.
int32_t CPopupList::step(int32_t from, int32_t direction) const {
    const auto n = static_cast<int32_t>(entries.size());
    for (int32_t row = from + direction; row >= 0 && row < n; row += direction)
        if (entries[static_cast<size_t>(row)].selectable) return row;
    return -1;
}

bool CPopupList::moveHighlight(VirtualKey key) {
    const auto n = static_cast<int32_t>(entries.size());
    int32_t target = -1;
    switch (key) {
        case VirtualKey::kDown:
            target = step(highlighted < 0 ? -1 : highlighted, 1);
            break;
        case VirtualKey::kUp:
            target = step(highlighted < 0 ? n : highlighted, -1);
            break;
        case VirtualKey::kHome:
            target = step(-1, 1);
            break;
        case VirtualKey::kEnd:
            target = step(n, -1);
            break;
        default:
            break;
    }
    // highlight(-1) would clear the highlight, so a key that finds no row has to stop before that
    // call.
    return target >= 0 && highlight(target);
}

void CPopupList::draw(CDrawContext* context) const {
    const CRect all(0, 0, size.x, size.y);
    context->setDrawMode(kAliasing);
    context->setFillColor(look.backColor);
    context->drawRect(all, kDrawFilled);
    if (highlighted >= 0) {
        context->setFillColor(look.highlightColor);
        context->drawRect(rowRect(highlighted), kDrawFilled);
    }
    context->setFont(look.font);
    context->setFontColor(look.textColor);
    context->setDrawMode(kAntiAliasing);
    for (size_t i = 0; i < entries.size(); ++i) {
        CRect r = rowRect(static_cast<int32_t>(i));
        r.inset(kTextMargin, 0);
        context->drawString(entries[i].title, r, kLeftText);
    }
    context->setDrawMode(kAliasing);
    context->setLineWidth(1);
    context->setFrameColor(look.frameColor);
    context->drawRect(all, kDrawStroked);
}

}  // namespace VSTGUI
