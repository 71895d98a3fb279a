/*
 * Edits one line of UTF-8 text with a caret and a selection. The caret and anchor are byte offsets
 * that have to lie on character boundaries; the selection is what lies between them, and equal
 * offsets mean none. Keys and clicks change this state and call invalid, and draw then scrolls to
 * the caret and records the boundary positions that onMouseDown later searches. Editing lasts
 * until finish reports the outcome once through the done function; takeFocus starts it again.
 */
#include "vstgui/controls/ctextedit.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "vstgui/cdrawcontext.h"

namespace VSTGUI {

namespace {

constexpr CCoord kInset = 4;

// Bytes of the form 10xxxxxx continue a UTF-8 character; the others begin one.
bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xc0) == 0x80; }

// Encodes one character in one to four bytes: 0xe9 becomes 0xc3 0xa9. Values above 0x10ffff are
// not checked here; onKeyDown filters them out.
std::string utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xc0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xe0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    }
    return out;
}

}  // namespace

CTextEdit::CTextEdit(const CRect& size, UTF8StringPtr text) : CTextLabel(size, nullptr, nullptr, 0) {
    setHoriAlign(kLeftText);
    setTextInset(CPoint(kInset, 0));
    setText(text);
}

void CTextEdit::setText(const UTF8String& text) {
    // The text has to be in place first, because selectAll reads its length for the caret.
    CTextLabel::setText(text);
    selectAll();
}

void CTextEdit::selectAll() {
    anchor = 0;
    caret = getText().getString().size();
    setDirty(true);
}

void CTextEdit::finish(bool accepted) {
    if (finished) return;
    // Set before the function is called, so that a loss of focus it causes returns early instead
    // of reporting a second time.
    finished = true;
    setDirty(true);
    // The function may let this field go: nothing of it is touched afterwards.
    DoneFunction f = done;
    if (f) f(this, accepted);
}

void CTextEdit::takeFocus() {
    finished = false;
    selectAll();
    invalid();
}

// Losing the focus accepts the text; after Return or Escape has already finished the edit this has
// no effect.
void CTextEdit::looseFocus() { finish(true); }

// Steps over a whole character: in "aé", which is three bytes long, offset 1 leads to 3 and not to
// 2. At the end it stays there.
size_t CTextEdit::nextBoundary(size_t pos) const {
    const std::string& s = getText().getString();
    if (pos >= s.size()) return s.size();
    ++pos;
    while (pos < s.size() && isContinuationByte(s[pos])) ++pos;
    return pos;
}

size_t CTextEdit::previousBoundary(size_t pos) const {
    const std::string& s = getText().getString();
    if (pos == 0) return 0;
    --pos;
    while (pos > 0 && isContinuationByte(s[pos])) --pos;
    return pos;
}

// With `extend` the anchor stays put, so the selection stretches or shrinks and the caret may lie
// before it.
void CTextEdit::moveCaret(size_t pos, bool extend) {
    caret = pos;
    if (!extend) anchor = pos;
    setDirty(true);
}

bool CTextEdit::deleteSelection() {
    if (!hasSelection()) return false;
    std::string s = getText().getString();
    const size_t start = selectionStart();
    s.erase(start, selectionEnd() - start);
    // The base version is called on purpose: setText of this class would select everything that is
    // left.
    CTextLabel::setText(s);
    caret = anchor = start;
    return true;
}

void CTextEdit::insert(char32_t character) {
    // Runs before the text is copied, since it changes the text and moves the caret to where the
    // new character goes.
    deleteSelection();
    std::string s = getText().getString();
    const std::string bytes = utf8(character);
    s.insert(caret, bytes);
    CTextLabel::setText(s);
    caret = anchor = caret + bytes.size();
}

bool CTextEdit::onKeyDown(const KeyEvent& event) {
    if (finished) return false;
    const bool shift = (event.modifiers & kShift) != 0;
    const bool command = (event.modifiers & (kControl | kAlt | kApple)) != 0;
    switch (event.key) {
        case EditKey::kReturn:
        case EditKey::kTab:
            finish(true);
            return true;
        case EditKey::kEscape:
            finish(false);
            return true;
        case EditKey::kBackspace:
            if (!deleteSelection() && caret > 0) {
                // With no selection, the character before the caret is selected and then removed
                // the same way, so all of its bytes go together.
                anchor = previousBoundary(caret);
                deleteSelection();
            }
            break;
        case EditKey::kDelete:
            if (!deleteSelection() && caret < getText().getString().size()) {
                anchor = nextBoundary(caret);
                deleteSelection();
            }
            break;
        case EditKey::kLeft:
            // A plain arrow key collapses a selection to its edge without moving on by a
            // character.
            if (hasSelection() && !shift) {
                moveCaret(selectionStart(), false);
            } else {
                moveCaret(previousBoundary(caret), shift);
            }
            break;
        case EditKey::kRight:
            if (hasSelection() && !shift) {
                moveCaret(selectionEnd(), false);
            } else {
                moveCaret(nextBoundary(caret), shift);
            }
            break;
        case EditKey::kHome:
        case EditKey::kUp:
            moveCaret(0, shift);
            break;
        case EditKey::kEnd:
        case EditKey::kDown:
            moveCaret(getText().getString().size(), shift);
            break;
        case EditKey::kNone:
            if (command) {
                if ((event.modifiers & kControl) && (event.character == 'a' || event.character == 'A')) {
                    selectAll();
                    break;
                }
                // Other command combinations are left unhandled and insert no text.
                return false;
            }
            if (event.character < 0x20 || event.character == 0x7f || event.character > 0x10ffff) return false;
            insert(event.character);
            break;
    }
    invalid();
    return true;
}

CMouseEventResult CTextEdit::onMouseDown(CPoint& where, const CButtonState& buttons) {
    if (finished || !buttons.isLeftButton()) return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    if (buttons.isDoubleClick()) {
        selectAll();
    } else if (!boundaries.empty()) {
        // The boundary nearest to the pointer, from the positions last drawn.
        size_t best = 0;
        // Until the first draw there are no positions and a click leaves the caret alone. At equal
        // distances the earlier boundary wins, as the comparison is strict.
        for (size_t i = 1; i < boundaryX.size(); ++i)
            if (std::fabs(boundaryX[i] - where.x) < std::fabs(boundaryX[best] - where.x)) best = i;
        moveCaret(boundaries[best], (buttons & kShift) != 0);
    }
    invalid();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void CTextEdit::draw(CDrawContext* context) {
    drawBack(context);
    const CRect& size = getViewSize();
    CRect area = size;
    area.inset(getTextInset().x, getTextInset().y);
    const std::string& s = getText().getString();

    context->setFont(getFont());
    boundaries.clear();
    boundaryX.clear();
    // Each position is the width of the text before it. The end is recorded before the loop stops,
    // so even empty text has one boundary and back() is valid below.
    for (size_t pos = 0;; pos = nextBoundary(pos)) {
        boundaries.push_back(pos);
        boundaryX.push_back(pos == 0 ? 0 : context->getStringWidth(s.substr(0, pos)));
        if (pos >= s.size()) break;
    }
    auto xOf = [&](size_t pos) {
        for (size_t i = 0; i < boundaries.size(); ++i)
            if (boundaries[i] == pos) return boundaryX[i];
        return boundaryX.back();
    };
    // Keep the caret inside the field: the text moves left when it would not be.
    const CCoord caretX = xOf(caret);
    // In an area 100 wide, a caret at 130 sets scroll to 31 and lands at 99, leaving one pixel for
    // its line.
    if (caretX - scroll > area.getWidth() - 1) scroll = caretX - area.getWidth() + 1;
    if (caretX - scroll < 0) scroll = caretX;
    // After text is deleted this closes the gap on the right: with scroll 31 and a text width of
    // 110, scroll drops to 11; text that fits gets 0.
    if (boundaryX.back() - scroll < area.getWidth() - 1)
        scroll = std::max(0.0, boundaryX.back() - area.getWidth() + 1);
    // From here on the positions are in view coordinates, as onMouseDown needs them. xOf captures
    // by reference and so returns shifted values too.
    for (CCoord& x : boundaryX) x += area.left - scroll;

    context->saveGlobalState();
    CRect clip;
    context->getClipRect(clip);
    // Narrowing the existing clip, not replacing it, keeps the drawing within what was already
    // allowed.
    clip.bound(area);
    context->setClipRect(clip);
    const CCoord textTop = area.top + 2;
    const CCoord textBottom = area.bottom - 2;
    // Filled before the text is drawn, so that it lies behind the letters.
    if (hasSelection() && !finished) {
        context->setDrawMode(kAliasing);
        context->setFillColor(selectionColor);
        context->drawRect(CRect(xOf(selectionStart()), textTop, xOf(selectionEnd()), textBottom),
                          kDrawFilled);
    }
    CRect textRect = area;
    textRect.left = area.left - scroll;
    // boundaryX is already shifted, so area.left and scroll are taken out again: the right edge is
    // at least the left edge plus the text width plus 1.
    textRect.right = std::max(area.right, textRect.left + boundaryX.back() - area.left + scroll + 1);
    drawTextIn(context, s, textRect);
    if (!finished) {
        const CCoord x = std::floor(xOf(caret));
        context->setDrawMode(kAliasing);
        context->setLineWidth(1);
        context->setFrameColor(getFontColor());
        context->drawLine(CPoint(x, textTop), CPoint(x, textBottom));
    }
    context->restoreGlobalState();
    setDirty(false);
}

}  // namespace VSTGUI
