#pragma once
// A one-line text field. It opens with all its text selected, so that typing
// replaces it; characters go in at the caret, Left/Right/Home/End move the
// caret (extending the selection with Shift), Backspace and Delete remove
// text. Return accepts the text, Escape cancels, and losing the keyboard
// focus (a click elsewhere) accepts it too: the done function hears of it
// once. Keys reach the field while it is its frame's focus view.

#include <cstddef>
#include <functional>
#include <vector>

#include "vstgui/controls/ctextlabel.h"

namespace VSTGUI {

class CTextEdit : public CTextLabel {
public:
    /// Called once when editing ends: `accepted` is false for Escape. It may
    /// remove the field from its container.
    using DoneFunction = std::function<void(CTextEdit* field, bool accepted)>;

    /// Left-aligned text with a few pixels of inset; otherwise styled as a label.
    explicit CTextEdit(const CRect& size, UTF8StringPtr text = nullptr);

    /// Replaces the text and selects all of it.
    void setText(const UTF8String& text) override;
    void setDoneFunction(DoneFunction f) { done = std::move(f); }
    void setSelectionColor(const CColor& c) { selectionColor = c; }
    CColor getSelectionColor() const { return selectionColor; }

    /// The caret and the selection's other end, as byte offsets into the UTF-8 text.
    size_t getCaret() const { return caret; }
    size_t getAnchor() const { return anchor; }
    bool hasSelection() const { return caret != anchor; }
    void selectAll();
    /// True once editing has ended (accepted or cancelled).
    bool isFinished() const { return finished; }
    /// Ends editing as Return (true) or Escape (false) does.
    void finish(bool accepted);

    void draw(CDrawContext* context) override;
    bool onKeyDown(const KeyEvent& event) override;
    /// A click places the caret; a double-click selects everything.
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    /// Taking the focus starts a new editing, with all the text selected.
    void takeFocus() override;
    void looseFocus() override;

private:
    size_t selectionStart() const { return caret < anchor ? caret : anchor; }
    size_t selectionEnd() const { return caret < anchor ? anchor : caret; }
    /// Removes the selected text; true when there was some.
    bool deleteSelection();
    void insert(char32_t character);
    /// The next or previous character boundary from `pos`.
    size_t nextBoundary(size_t pos) const;
    size_t previousBoundary(size_t pos) const;
    /// Moves the caret; with `extend` the selection's other end stays.
    void moveCaret(size_t pos, bool extend);

    DoneFunction done;
    CColor selectionColor = kGreyCColor;
    size_t caret = 0;
    size_t anchor = 0;
    bool finished = false;
    CCoord scroll = 0;  ///< how far the text is moved left to keep the caret in view
    /// Character boundaries and their x positions as last drawn (for clicks).
    std::vector<size_t> boundaries;
    std::vector<CCoord> boundaryX;
};

}  // namespace VSTGUI
