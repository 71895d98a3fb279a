// Typing into a text field, and the frame's keyboard focus that brings the
// keys to it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "vstgui/controls/ctextedit.h"

using namespace VSTGUI;

namespace {

KeyEvent typed(char32_t c, int32_t modifiers = 0) {
    KeyEvent e;
    e.character = c;
    e.modifiers = modifiers;
    return e;
}
KeyEvent pressed(EditKey key, int32_t modifiers = 0) {
    KeyEvent e;
    e.key = key;
    e.modifiers = modifiers;
    return e;
}
using Keys = std::vector<KeyEvent>;
// Makes one event for each byte, so it only suits ASCII text: a UTF-8 sequence would arrive as
// several characters. The cast keeps a byte above 0x7f from being sign-extended into a huge
// char32_t.
Keys typedText(const std::string& text) {
    Keys keys;
    for (char c : text) keys.push_back(typed(static_cast<unsigned char>(c)));
    return keys;
}
Keys operator+(Keys a, const Keys& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A field in a frame with the focus, recording how its editing ended.
struct Field {
    // The done function is set before the field takes the focus, so an ending from the first key
    // onwards is recorded.
    Field() : frame(new CFrame(CRect(0, 0, 200, 60), nullptr)), field(new CTextEdit(CRect(10, 10, 110, 30))) {
        frame->addView(field);
        field->setDoneFunction([this](CTextEdit* f, bool accepted) {
            // Only an accepted ending records the text, so a cancelled one compares equal whatever
            // the field holds.
            results.push_back(accepted ? "accepted " + f->getText().getString() : "cancelled");
        });
        frame->setFocusView(field);
    }
    // Releases the frame alone. The field was handed over by addView and goes with it, so a test
    // that takes the field out of the frame and still needs it must hold its own reference.
    ~Field() { frame->forget(); }
    // The done function captures this, so a copy would go on recording into the original, and both
    // destructors would release the same frame.
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;
    CFrame* frame;
    CTextEdit* field;
    std::vector<std::string> results;
};

TEST(TextEdit, KeysEditTheTextAtTheCaretAndEndTheEditingOnce) {
    struct Case {
        const char* name;
        const char* start;
        Keys keys;
        const char* text;  ///< the field's text afterwards
        std::vector<std::string> results;
    };
    // In "Left ends the selection", Left puts the caret at 0 and Right at 1, so X lands between a
    // and b. In "Shift extends", the caret goes to 1 and the selection grows to 1..3, so the dash
    // replaces "23". The micro sign takes two bytes in UTF-8: stepping or deleting by bytes would
    // split it, while here one Left, one Right and one Backspace each deal with it whole.
    const Case cases[] = {
        {"typing replaces the selected text", "9.70 s", typedText("2.5"), "2.5", {}},
        {"Return accepts",
         "9.70 s",
         typedText("2.5") + Keys{pressed(EditKey::kReturn)},
         "2.5",
         {"accepted 2.5"}},
        {"Escape cancels", "9.70 s", typedText("1") + Keys{pressed(EditKey::kEscape)}, "1", {"cancelled"}},
        {"keys after the end do nothing",
         "9.70 s",
         Keys{pressed(EditKey::kReturn), pressed(EditKey::kEscape)} + typedText("3"),
         "9.70 s",
         {"accepted 9.70 s"}},
        {"Left ends the selection at its start, then moves",
         "abc",
         Keys{pressed(EditKey::kLeft), pressed(EditKey::kRight)} + typedText("X"),
         "aXbc",
         {}},
        {"Right ends the selection at its end",
         "abc",
         Keys{pressed(EditKey::kRight)} + typedText("d"),
         "abcd",
         {}},
        {"Backspace and Delete remove one character",
         "abc",
         Keys{pressed(EditKey::kEnd), pressed(EditKey::kBackspace), pressed(EditKey::kHome),
              pressed(EditKey::kDelete)},
         "b",
         {}},
        {"Backspace at the start and Delete at the end do nothing",
         "ab",
         Keys{pressed(EditKey::kHome), pressed(EditKey::kBackspace), pressed(EditKey::kEnd),
              pressed(EditKey::kDelete)},
         "ab",
         {}},
        {"Backspace removes the selection", "9.70 s", Keys{pressed(EditKey::kBackspace)}, "", {}},
        {"Shift extends the selection",
         "12345",
         Keys{pressed(EditKey::kHome), pressed(EditKey::kRight), pressed(EditKey::kRight, kShift),
              pressed(EditKey::kRight, kShift)} +
             typedText("-"),
         "1-45",
         {}},
        {"Control-A selects everything",
         "12",
         Keys{pressed(EditKey::kEnd), typed('a', kControl)} + typedText("7"),
         "7",
         {}},
        {"other Control keys type nothing",
         "12",
         Keys{pressed(EditKey::kEnd), typed('x', kControl)},
         "12",
         {}},
        {"characters beyond ASCII go in whole, and the caret steps over them",
         "",
         typedText("ms") + Keys{pressed(EditKey::kLeft), pressed(EditKey::kLeft), typed(U'\u00b5'),
                                pressed(EditKey::kLeft), pressed(EditKey::kRight),
                                pressed(EditKey::kBackspace), typed(U'\u00b5')},
         "\u00b5ms",
         {}},
        {"control characters are no text",
         "ab",
         Keys{pressed(EditKey::kEnd), typed(0x08), typed(0x7f)},
         "ab",
         {}},
    };
    for (const Case& c : cases) {
        // Each case gets a new field, so no caret, selection or ended editing carries over.
        Field f;
        // The field already has the focus here. The first case relies on the new text being wholly
        // selected, since typing 2.5 leaves nothing of "9.70 s".
        f.field->setText(c.start);
        // Keys go to the frame and not to the field, so its passing them to the focus view is
        // tested too.
        for (const KeyEvent& key : c.keys) f.frame->onKeyDown(key);
        EXPECT_EQ(f.field->getText().getString(), c.text) << c.name;
        // Comparing the whole list also catches a second ending, such as an Escape that still
        // counted after Return.
        EXPECT_EQ(f.results, c.results) << c.name;
    }
}

TEST(TextEdit, AClickElsewhereAcceptsAndAClickInsideKeepsEditing) {
    Field f;
    f.field->setText("2.5");
    CPoint inside(50, 20);
    f.frame->onMouseDown(inside, CButtonState(kLButton));
    EXPECT_TRUE(f.results.empty());
    EXPECT_EQ(f.frame->getFocusView(), f.field);
    // Still within the 200 by 60 frame but to the right of and below the field, so the click hits
    // no view. Losing the focus this way accepts the text.
    CPoint outside(150, 50);
    f.frame->onMouseDown(outside, CButtonState(kLButton));
    EXPECT_EQ(f.results, std::vector<std::string>{"accepted 2.5"});
    EXPECT_EQ(f.frame->getFocusView(), nullptr);
    EXPECT_FALSE(f.frame->onKeyDown(typed('1'))) << "with no focus view nobody takes the key";
}

TEST(TextEdit, TakingTheFocusAgainStartsANewEditing) {
    Field f;
    f.field->setText("1");
    f.frame->onKeyDown(pressed(EditKey::kEscape));
    EXPECT_FALSE(f.frame->onKeyDown(typed('2'))) << "editing has ended";
    // Clearing the focus first makes the next call a real change of focus view. As the editing has
    // already ended, this adds no second result.
    f.frame->setFocusView(nullptr);
    f.frame->setFocusView(f.field);
    // The text is still "1" after the Escape. The 2 replaces it because a new editing starts with
    // everything selected, hence "accepted 2" and not "accepted 12".
    EXPECT_TRUE(f.frame->onKeyDown(typed('2')));
    EXPECT_TRUE(f.frame->onKeyDown(pressed(EditKey::kReturn)));
    EXPECT_EQ(f.results, (std::vector<std::string>{"cancelled", "accepted 2"}));
}

TEST(FrameFocus, ARemovedFocusViewStopsTakingKeysWithoutBeingTold) {
    Field f;
    // Removal gives up the frame's reference. This extra one keeps the field alive for the
    // comparisons, and the forget at the end balances it.
    f.field->remember();
    f.frame->removeView(f.field);
    EXPECT_EQ(f.frame->getFocusView(), nullptr);
    EXPECT_FALSE(f.frame->onKeyDown(typed('1')));
    EXPECT_TRUE(f.results.empty()) << "removal is no end of editing";
    f.field->forget();
}

TEST(FrameFocus, AFieldMayRemoveItselfWhenItsEditingEnds) {
    for (const EditKey key : {EditKey::kReturn, EditKey::kEscape}) {
        Field f;
        // Replaces the recording function. The frame lets go of the field while the field is still
        // handling the key, so the key handling must survive its own view's removal and still
        // report the key as taken.
        f.field->setDoneFunction([&f](CTextEdit* field, bool) { f.frame->removeView(field); });
        EXPECT_TRUE(f.frame->onKeyDown(pressed(key)));
        EXPECT_EQ(f.frame->getNbViews(), 0);
        EXPECT_EQ(f.frame->getFocusView(), nullptr);
    }
}

}  // namespace
