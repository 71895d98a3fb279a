#pragma once
// A display of the current entry of a list; a click opens the list in a
// pop-up where the user picks an entry with the pointer or the keyboard.
// The value is the index of the current entry (0 to entries − 1).

#include <memory>
#include <vector>

#include "vstgui/controls/cparamdisplay.h"
#include "vstgui/iplatform.h"

namespace VSTGUI {

class CPopupList;

/// One entry of an option menu.
class CMenuItem : public CBaseObject {
public:
    enum Flags : int32_t { kNoFlags = 0, kDisabled = 1 << 0, kTitle = 1 << 1, kSeparator = 1 << 3 };

    explicit CMenuItem(const UTF8String& title, int32_t flags = kNoFlags) : title(title), flags(flags) {}
    const UTF8String& getTitle() const { return title; }
    void setTitle(const UTF8String& t) { title = t; }
    bool isEnabled() const { return !(flags & kDisabled); }
    bool isSeparator() const { return (flags & kSeparator) != 0; }
    bool isTitle() const { return (flags & kTitle) != 0; }

private:
    UTF8String title;
    int32_t flags;
};

class COptionMenu : public CParamDisplay, private IPlatformPopupCallback {
public:
    COptionMenu(const CRect& size, IControlListener* listener, int32_t tag, CBitmap* background = nullptr,
                CBitmap* bgWhenClick = nullptr, int32_t style = 0);
    ~COptionMenu() override;

    /// Inserts an entry at `index` (appends when `index` is out of range).
    CMenuItem* addEntry(const UTF8String& title, int32_t index = -1, int32_t itemFlags = CMenuItem::kNoFlags);
    bool removeEntry(int32_t index);
    bool removeAllEntry();
    int32_t getNbEntries() const { return static_cast<int32_t>(items.size()); }
    CMenuItem* getEntry(int32_t index) const;

    /// Makes entry `index` current and sets the value to it; false when there is no such entry.
    /// Separators count as entries when `countSeparator` is true.
    bool setCurrent(int32_t index, bool countSeparator = true);
    CMenuItem* getCurrent() const { return getEntry(currentIndex); }
    int32_t getCurrentIndex() const { return currentIndex; }

    /// Selects the entry nearest to `val`; values outside the entries are ignored.
    void setValue(float val) override;
    float getMin() const override { return 0.f; }
    /// The index of the last entry.
    float getMax() const override { return items.empty() ? 0.f : static_cast<float>(items.size() - 1); }

    /// Opens the pop-up list. While it is open the menu is in an edit gesture;
    /// choosing an entry sets the value and calls valueChanged, cancelling
    /// (Escape, a click outside) changes nothing. False when it cannot open.
    bool popup();
    bool isPopupOpen() const { return popupWindow != nullptr; }

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    /// Each notch steps to the previous (away from the user) or next entry
    /// that can be chosen, as one complete edit; nothing past the first or last.
    bool onWheel(const CPoint& where, const float& distance, const CButtonState& buttons) override;
    void removed(CViewContainer* parent) override;

private:
    void popupDraw(CDrawContext* context, const CRect& updateRect) override;
    void popupMouseDown(const CPoint& where) override;
    void popupMouseUp(const CPoint& where) override;
    void popupMouseMoved(const CPoint& where) override;
    void popupKeyDown(VirtualKey key) override;
    /// Closes the pop-up and ends the gesture; `index` < 0 cancels.
    void finishPopup(int32_t index);
    /// An enabled entry that is neither a separator nor a title.
    bool isChoosable(int32_t index) const;

    std::vector<SharedPointer<CMenuItem>> items;
    int32_t currentIndex = -1;
    std::unique_ptr<CPopupList> popupList;
    std::unique_ptr<IPlatformPopup> popupWindow;
};

}  // namespace VSTGUI
