/*
 * Shows the chosen entry of a list and lets the user pick another through a pop-up window or the
 * mouse wheel. popup() builds a CPopupList from the entries, opens a platform window with this
 * menu as its callback, and starts an edit that lasts as long as the window. The popup handlers
 * then move the highlight or end in finishPopup(), the one place that closes the window, stores a
 * choice and ends the edit. popup() also takes a reference to the menu, which finishPopup() gives
 * back, so the two must stay balanced.
 */
#include "vstgui/controls/coptionmenu.h"

#include <cmath>

#include "vstgui/cframe.h"
#include "vstgui/controls/cpopuplist.h"

namespace VSTGUI {

namespace {

/// Halfway between two colours: the highlight of a pop-up row.
CColor mix(const CColor& a, const CColor& b) {
    // The channel sums are computed as int, so they cannot wrap at 8 bits: 255 and 0 give 127.
    return CColor(static_cast<uint8_t>((a.red + b.red) / 2), static_cast<uint8_t>((a.green + b.green) / 2),
                  static_cast<uint8_t>((a.blue + b.blue) / 2));
}

}  // namespace

COptionMenu::COptionMenu(const CRect& size, IControlListener* listener, int32_t tag, CBitmap* background,
                         CBitmap* /*bgWhenClick*/, int32_t style)
    : CParamDisplay(size, background, style) {
    // The base constructor receives neither of these, so they are set here; this-> is needed
    // because the parameters hide the members.
    this->listener = listener;
    this->tag = tag;
}

COptionMenu::~COptionMenu() {
    // The window goes before the list that its draw callback reads.
    popupWindow.reset();
    popupList.reset();
}

CMenuItem* COptionMenu::addEntry(const UTF8String& title, int32_t index, int32_t itemFlags) {
    auto item = owned(new CMenuItem(title, itemFlags));
    // An index from 0 to the entry count inserts at that place; anything else, negative values
    // included, appends.
    if (index < 0 || index > getNbEntries()) {
        items.push_back(item);
    } else {
        items.insert(items.begin() + index, item);
    }
    return item.get();
}

bool COptionMenu::removeEntry(int32_t index) {
    if (index < 0 || index >= getNbEntries()) return false;
    items.erase(items.begin() + index);
    return true;
}

bool COptionMenu::removeAllEntry() {
    items.clear();
    // -1 stands for no current entry; getEntry() answers it with null.
    currentIndex = -1;
    return true;
}

CMenuItem* COptionMenu::getEntry(int32_t index) const {
    if (index < 0 || index >= getNbEntries()) return nullptr;
    return items[static_cast<size_t>(index)].get();
}

bool COptionMenu::setCurrent(int32_t index, bool countSeparator) {
    if (!countSeparator) {
        // Translate an index among the non-separator entries into a list index.
        int32_t seen = -1;
        // For the entries A, separator, B, index 1 skips the separator without counting it and
        // stops at list index 2. If nothing matches, the loop ends at the entry count, which
        // getEntry() below turns into null and a false result.
        int32_t i = 0;
        for (; i < getNbEntries(); ++i) {
            if (!getEntry(i)->isSeparator() && ++seen == index) break;
        }
        index = i;
    }
    CMenuItem* item = getEntry(index);
    if (!item || item->isSeparator()) return false;
    currentIndex = index;
    // Calls the base version directly, as the index has already been checked. The listener is not
    // informed.
    CParamDisplay::setValue(static_cast<float>(index));
    setDirty(true);
    return true;
}

void COptionMenu::setValue(float val) {
    // Rounds to the nearest index, so 1.6 selects entry 2. A value outside the list is ignored
    // rather than clamped, leaving the current entry as it was.
    const auto index = static_cast<int32_t>(std::round(val));
    if (index < 0 || index >= getNbEntries()) return;
    currentIndex = index;
    CParamDisplay::setValue(static_cast<float>(index));
}

void COptionMenu::draw(CDrawContext* context) {
    if (!(style & kNoDrawStyle)) {
        drawBack(context);
        if (CMenuItem* item = getCurrent()) drawPlatformText(context, item->getTitle());
    }
    // Cleared even when the style draws nothing; otherwise the menu would stay dirty and be
    // invalidated again and again.
    setDirty(false);
}

CMouseEventResult COptionMenu::onMouseDown(CPoint&, const CButtonState& buttons) {
    if (!(buttons & (kLButton | kRButton))) return kMouseEventNotHandled;
    popup();
    // From here on the mouse is followed through the pop-up's own callbacks, so this view needs no
    // move or release events.
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

bool COptionMenu::onWheel(const CPoint&, const float& distance, const CButtonState&) {
    if (!getMouseEnabled() || popupWindow || distance == 0.f) return false;
    // Away from the user is up the list: the previous entry.
    const int32_t direction = distance > 0.f ? -1 : 1;
    int32_t index = currentIndex;
    // Only the sign of the distance counts, so one event moves one choosable entry. From A in the
    // list A, separator, B, scrolling down passes index 1 and lands on 2. With no current entry
    // (-1), scrolling down starts at index 0.
    do {
        index += direction;
    } while (index >= 0 && index < getNbEntries() && !isChoosable(index));
    // Past either end nothing changes, no edit is started, and the wheel event is reported as
    // unused.
    if (index < 0 || index >= getNbEntries()) return false;
    beginEdit();
    setValue(static_cast<float>(index));
    valueChanged();
    endEdit();
    invalid();
    return true;
}

bool COptionMenu::isChoosable(int32_t index) const {
    const CMenuItem* item = getEntry(index);
    return item && item->isEnabled() && !item->isSeparator() && !item->isTitle();
}

bool COptionMenu::popup() {
    if (popupWindow || items.empty()) return false;
    CFrame* frame = getFrame();
    // A frame that has not been opened has no platform window to attach a pop-up to.
    if (!frame || !frame->getPlatformFrame()) return false;

    std::vector<CPopupList::Entry> entries;
    for (const auto& item : items)
        entries.push_back({item->getTitle(), isChoosable(static_cast<int32_t>(entries.size()))});
    CPopupList::Look look{getFont(), getFontColor(), getBackColor(), getFrameColor(),
                          mix(getBackColor(), getFrameColor())};
    auto list = std::make_unique<CPopupList>(std::move(entries), currentIndex, look, getWidth());

    // The anchor is this view's rectangle in frame coordinates.
    CRect anchor = getViewSize();
    // Adds the position of each container below the frame; the frame's own position is left out,
    // since its coordinates start there.
    for (CView* parent = getParentView(); parent && !parent->asFrame(); parent = parent->getParentView())
        anchor.offset(parent->getViewSize().left, parent->getViewSize().top);

    // Stored before the window opens, because the next line takes the size from it and the
    // callbacks use it.
    popupList = std::move(list);
    popupWindow = frame->getPlatformFrame()->openPopup(anchor, popupList->getSize(), this);
    // On failure the list is dropped and no edit or reference has been taken, so there is nothing
    // for finishPopup() to balance.
    if (!popupWindow) {
        popupList.reset();
        return false;
    }
    // The menu stays alive for the whole pop-up, even if its frame lets it go.
    remember();
    // This edit stays open until finishPopup(), whether the user chooses or cancels.
    beginEdit();
    return true;
}

void COptionMenu::finishPopup(int32_t index) {
    // Makes a second call harmless: the edit and the reference taken in popup() are given back
    // exactly once.
    if (!popupWindow) return;
    popupWindow.reset();
    popupList.reset();
    // A negative index means cancelled: the value stays and the listener sees only the edit's end.
    // Choosing the current entry again still reports a change.
    if (index >= 0) {
        setValue(static_cast<float>(index));
        valueChanged();
        invalid();
    }
    endEdit();
    // May release the last reference and delete the menu, so no member may be touched after it.
    forget();
}

void COptionMenu::removed(CViewContainer* parent) {
    // Ends an open pop-up without a choice before the base class handles the removal, so its edit
    // does not stay open.
    finishPopup(-1);
    CParamDisplay::removed(parent);
}

void COptionMenu::popupDraw(CDrawContext* context, const CRect&) {
    if (popupList) popupList->draw(context);
}

void COptionMenu::popupMouseDown(const CPoint& where) {
    if (!popupList) return;
    // Pop-up coordinates start at the list's own top left corner, not at the frame's.
    const CRect inside(CPoint(0, 0), popupList->getSize());
    if (!inside.pointInside(where)) {
        finishPopup(-1);
        // The list is gone after finishPopup(), so the highlight code below must not run.
        return;
    }
    // A press only highlights the row; the choice is made on release.
    if (popupList->highlight(popupList->rowAt(where))) popupWindow->invalidRect(inside);
}

void COptionMenu::popupMouseUp(const CPoint& where) {
    if (!popupList) return;
    // A release outside the list (such as the end of the opening click) is ignored.
    const int32_t row = popupList->rowAt(where);
    if (row >= 0) finishPopup(row);
}

void COptionMenu::popupMouseMoved(const CPoint& where) {
    if (!popupList) return;
    const CRect inside(CPoint(0, 0), popupList->getSize());
    // Leaving the list keeps the last highlight, so Return can still choose that row.
    if (inside.pointInside(where) && popupList->highlight(popupList->rowAt(where)))
        popupWindow->invalidRect(inside);
}

void COptionMenu::popupKeyDown(VirtualKey key) {
    if (!popupList) return;
    switch (key) {
        case VirtualKey::kEscape:
            finishPopup(-1);
            break;
        case VirtualKey::kReturn:
            // If no row is highlighted and the index is negative, finishPopup() treats this as a
            // cancel.
            finishPopup(popupList->getHighlighted());
            break;
        default:
            // Other keys go to the list, and the pop-up is repainted only when moveHighlight()
            // returns true.
            if (popupList->moveHighlight(key))
                popupWindow->invalidRect(CRect(CPoint(0, 0), popupList->getSize()));
            break;
    }
}

}  // namespace VSTGUI
