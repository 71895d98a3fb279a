// Value semantics of controls: ranges, normalization, defaults, and that only
// user gestures reach the listener.

#include <gtest/gtest.h>

#include "GuiTestSupport.h"

using namespace VSTGUI;
using guitest::RecordingListener;

namespace {

TEST(ControlValue, DefaultsAreThoseOfTheToolkit) {
    // No listener and no bitmaps are needed here, since the test only reads what the constructor
    // left behind.
    CHorizontalSlider slider(CRect(0, 0, 100, 10), nullptr, 3, 0, 100, nullptr, nullptr);
    EXPECT_EQ(slider.getValue(), 0.f);
    EXPECT_EQ(slider.getMin(), 0.f);
    EXPECT_EQ(slider.getMax(), 1.f);
    EXPECT_EQ(slider.getDefaultValue(), 0.5f);
    EXPECT_FLOAT_EQ(slider.getWheelInc(), 0.1f);
    EXPECT_EQ(slider.getTag(), 3);
    EXPECT_FALSE(slider.getTransparency());
}

TEST(ControlValue, ValuesAreClampedAndNormalizedOverTheRange) {
    CVerticalSlider slider(CRect(0, 0, 10, 100), nullptr, 0, 0, 100, nullptr, nullptr);
    slider.setMin(-18.f);
    slider.setMax(18.f);
    struct Case {
        float normalized;
        float plain;
    };
    for (const Case& c : {Case{0.25f, -9.f}, Case{-0.5f, -18.f}, Case{1.5f, 18.f}, Case{0.5f, 0.f}}) {
        slider.setValueNormalized(c.normalized);
        EXPECT_FLOAT_EQ(slider.getValue(), c.plain) << c.normalized;
    }
    // Plain values are clamped as well: 40 is stored as 18, which reads back as 1 normalized.
    slider.setValue(40.f);
    EXPECT_FLOAT_EQ(slider.getValue(), 18.f);
    EXPECT_FLOAT_EQ(slider.getValueNormalized(), 1.f);
}

TEST(ControlValue, ValuesSetByCodeNeverReachTheListener) {
    RecordingListener listener;
    CHorizontalSlider slider(CRect(0, 0, 100, 10), &listener, 0, 0, 100, nullptr, nullptr);
    COptionMenu menu(CRect(0, 0, 100, 20), &listener, 1);
    menu.addEntry("a");
    menu.addEntry("b");
    CCheckBox box(CRect(0, 0, 50, 20), &listener, 2, "Lock");
    // Successive values for the slider and the menu differ, so the empty event list cannot be
    // explained by nothing having changed.
    slider.setValue(0.3f);
    slider.setValueNormalized(0.7f);
    menu.setValue(1.f);
    menu.setCurrent(0);
    box.setValue(1.f);
    EXPECT_TRUE(listener.events.empty());
}

TEST(ControlValue, OnlyTheOutermostEditReachesTheListener) {
    RecordingListener listener;
    CHorizontalSlider slider(CRect(0, 0, 100, 10), &listener, 0, 0, 100, nullptr, nullptr);
    // Edits nest: the inner begin and end are silent, and the listener hears only the first begin
    // and the end that matches it. The extra endEdit() must not push the nesting below zero or
    // report a second end.
    slider.beginEdit();
    slider.beginEdit();
    EXPECT_TRUE(slider.isEditing());
    slider.endEdit();
    slider.endEdit();
    slider.endEdit();  // unbalanced: ignored
    EXPECT_EQ(listener.kinds(), "BE");
    EXPECT_FALSE(slider.isEditing());
}

TEST(ControlValue, AControlIsDirtyUntilItsValueHasBeenDrawn) {
    CHorizontalSlider slider(CRect(0, 0, 100, 10), nullptr, 0, 0, 100, nullptr, nullptr);
    // Clearing the flag by hand stands in for a draw, since no frame or drawing context exists in
    // this test.
    slider.setDirty(false);
    EXPECT_FALSE(slider.isDirty());
    slider.setValue(0.4f);
    EXPECT_TRUE(slider.isDirty());
    slider.setDirty(false);
    EXPECT_FALSE(slider.isDirty());
    slider.setDirty(true);
    EXPECT_TRUE(slider.isDirty());
}

TEST(OptionMenuValue, RangeComesFromTheEntriesAndValuesRoundToTheNearest) {
    COptionMenu menu(CRect(0, 0, 100, 20), nullptr, 0);
    for (const char* name : {"Auto", "30 ms", "40 ms", "50 ms"}) menu.addEntry(name);
    EXPECT_EQ(menu.getMin(), 0.f);
    EXPECT_EQ(menu.getMax(), 3.f);
    struct Case {
        float normalized;
        int32_t index;
    };
    for (const Case& c :
         {Case{0.f, 0}, Case{0.16f, 0}, Case{0.17f, 1}, Case{0.5f, 2}, Case{0.84f, 3}, Case{1.f, 3}}) {
        menu.setValueNormalized(c.normalized);
        EXPECT_EQ(menu.getCurrentIndex(), c.index) << c.normalized;
        EXPECT_EQ(menu.getValue(), static_cast<float>(c.index)) << c.normalized;
        EXPECT_FLOAT_EQ(menu.getValueNormalized(), c.index / 3.f) << c.normalized;
    }
}

// Unlike a slider, a menu refuses a value outside its range instead of clamping it. Starting at
// entry 1 makes -2 the telling input, because clamping would move the menu to 0; clamping 5 would
// give 1 as well.
TEST(OptionMenuValue, ValuesOutsideTheEntriesChangeNothing) {
    COptionMenu menu(CRect(0, 0, 100, 20), nullptr, 0);
    menu.addEntry("a");
    menu.addEntry("b");
    menu.setCurrent(1);
    menu.setValue(5.f);
    menu.setValue(-2.f);
    EXPECT_EQ(menu.getCurrentIndex(), 1);
    EXPECT_EQ(menu.getValue(), 1.f);
    EXPECT_FALSE(menu.setCurrent(2));
    EXPECT_EQ(menu.getCurrent()->getTitle(), UTF8String("b"));
}

TEST(OptionMenuValue, EntriesInsertAtTheirIndexAndSeparatorsAreNotSelectable) {
    COptionMenu menu(CRect(0, 0, 100, 20), nullptr, 0);
    menu.addEntry("first");
    menu.addEntry("third");
    // Index 1 puts the entry before "third", while -1 appends. The order becomes first, second,
    // third, separator.
    menu.addEntry("second", 1);
    menu.addEntry("", -1, CMenuItem::kSeparator);
    ASSERT_EQ(menu.getNbEntries(), 4);
    EXPECT_EQ(menu.getEntry(1)->getTitle(), UTF8String("second"));
    // The refusal of the separator at index 3 is reported by the return value; index 2, now
    // "third", is accepted.
    EXPECT_FALSE(menu.setCurrent(3));
    EXPECT_TRUE(menu.setCurrent(2));
    EXPECT_EQ(menu.getValue(), 2.f);
}

// Setting the same text again must leave the label clean, so that repeated updates with an
// unchanged readout cause no redraw.
TEST(TextLabel, ChangingTheTextMarksTheLabelDirtyOnlyWhenItDiffers) {
    CTextLabel label(CRect(0, 0, 50, 10), "1.41 s");
    label.setDirty(false);
    label.setText("1.41 s");
    EXPECT_FALSE(label.isDirty());
    label.setText("2.00 s");
    EXPECT_TRUE(label.isDirty());
    EXPECT_EQ(label.getText(), UTF8String("2.00 s"));
}

// Nothing here provides a run loop, so start() has to report failure and leave the timer stopped
// rather than wait for a callback that cannot come.
TEST(Timer, WithoutARunLoopATimerDoesNotStart) {
    int fired = 0;
    auto timer = owned(new CVSTGUITimer([&](CVSTGUITimer*) { ++fired; }, 10, false));
    EXPECT_FALSE(timer->start());
    EXPECT_FALSE(timer->isRunning());
    EXPECT_EQ(fired, 0);
}

TEST(SharedFonts, AreSetUpWithTheirFacesAndSizes) {
    // The table is built inside the test because the shared fonts are created by VSTGUI::init(),
    // which the test environment runs after static initialization. A table at namespace scope
    // would copy the pointers too early.
    struct Case {
        CFontRef font;
        const char* face;
        CCoord size;
    };
    for (const Case& c : {Case{kSystemFont, "Arial", 15}, Case{kNormalFontVeryBig, "Arial", 23},
                          Case{kNormalFontBig, "Arial", 18}, Case{kNormalFont, "Arial", 15},
                          Case{kNormalFontSmall, "Arial", 14}, Case{kNormalFontSmaller, "Arial", 13},
                          Case{kNormalFontVerySmall, "Arial", 11}, Case{kSymbolFont, "Symbol", 16}}) {
        // A fatal check, because the lines below dereference the font.
        ASSERT_NE(c.font, nullptr);
        EXPECT_EQ(c.font->getName(), UTF8String(c.face));
        EXPECT_EQ(c.font->getSize(), c.size) << c.face;
    }
}

}  // namespace
