// The fine and quick gestures of controls: Shift-drags and the wheel in small
// steps, the default-value gestures, the wheel on option menus, and the
// clicks that switch a toggle button.

#include <gtest/gtest.h>

#include <vector>

#include "GuiTestSupport.h"

using namespace VSTGUI;
using guitest::RecordingListener;

namespace {

// Feeds mouse and wheel events straight into sliders, an option menu and a toggle button, without
// a frame or window, and checks what a RecordingListener hears. A gesture passes only if both the
// resulting value and the order of begin, change and end reports are right. Slider drags go
// through one helper that turns a list of pointer positions into press, moves and release. The
// table-driven tests build a new control and listener for each row, so no state passes between
// rows; the slider wheel test sends its three notches to one slider, each starting from the value
// before.
struct Step {
    CCoord x, y;
    int32_t modifiers;
};

// Presses at the first step, moves through the others, releases; the values
// the listener heard.
std::vector<float> dragValues(CSlider& slider, RecordingListener& listener, const std::vector<Step>& steps) {
    // Drops anything reported while the slider was set up, so the result holds this drag's changes
    // only.
    listener.events.clear();
    CPoint p(steps[0].x, steps[0].y);
    // The press carries the modifiers of step 0, so a drag can begin with Shift already down. A
    // plain press moves the value to the pointer and counts as a change; a Shift press leaves it
    // alone.
    slider.onMouseDown(p, CButtonState(kLButton | steps[0].modifiers));
    for (size_t i = 1; i < steps.size(); ++i) {
        p = CPoint(steps[i].x, steps[i].y);
        slider.onMouseMoved(p, CButtonState(kLButton | steps[i].modifiers));
    }
    // Releases where the last move ended, without that step's modifiers. The caller compares the
    // number of values, so a release that changed the value again would show as an extra entry.
    slider.onMouseUp(p, CButtonState(kLButton));
    return listener.changedValues();
}

// A plain position counts to the middle of its pixel: x = 70 gives (70 - 20 + 0.5) / 200. A Shift
// move adds a tenth of the distance: 50 pixels give 50 / 200 / 10 = 0.025. In the third row Shift
// is first seen at x = 170, and the distance counts from the previous position, 120. In the
// fourth, 10 plain pixels after Shift add 10 / 200 = 0.05 to the fine value instead of returning
// to the pointer. The last row would reach 0.99 + 0.15 and is held at 1.
TEST(SliderDrag, ShiftMovesATenthAsFarFromWhereItWentDownWithoutAJump) {
    struct Case {
        const char* name;
        bool vertical;
        float start;
        std::vector<Step> steps;
        // One entry for each reported change, not for each step: three steps with Shift held from
        // the press give two values.
        std::vector<float> values;
    };
    // Horizontal: 200 pixels of travel from x = 20; vertical: 100 pixels from
    // y = 20, growing upwards.
    const Case cases[] = {
        {"plain drag follows the pointer",
         false,
         0.5f,
         {{70, 30, 0}, {120, 30, 0}},
         {50.5f / 200, 100.5f / 200}},
        {"Shift from the press: no jump, a tenth of the travel",
         false,
         0.5f,
         {{70, 30, kShift}, {120, 30, kShift}, {170, 30, kShift}},
         {0.5f + 0.025f, 0.5f + 0.05f}},
        {"Shift during the drag counts from where it went down",
         false,
         0.f,
         {{70, 30, 0}, {120, 30, 0}, {170, 30, kShift}, {220, 30, kShift}},
         {50.5f / 200, 100.5f / 200, 100.5f / 200 + 0.025f, 100.5f / 200 + 0.05f}},
        {"after Shift goes up the value goes on at full speed, still without a jump",
         false,
         0.f,
         {{70, 30, 0}, {120, 30, kShift}, {130, 30, 0}},
         {50.5f / 200, 50.5f / 200 + 0.025f, 50.5f / 200 + 0.025f + 0.05f}},
        {"vertical, upwards", true, 0.5f, {{260, 70, kShift}, {260, 50, kShift}}, {0.52f}},
        {"the fine value stops at the end", false, 0.99f, {{70, 30, kShift}, {370, 30, kShift}}, {1.f}},
    };
    for (const Case& c : cases) {
        RecordingListener listener;
        CHorizontalSlider h(CRect(20, 20, 220, 40), &listener, 1, 0, 200, nullptr, nullptr);
        CVerticalSlider v(CRect(250, 20, 270, 120), &listener, 2, 0, 100, nullptr, nullptr);
        // The cast gives both arms of the conditional a common type; the two slider classes are
        // siblings and would not convert to each other.
        CSlider& slider = c.vertical ? static_cast<CSlider&>(v) : h;
        slider.setValue(c.start);
        const auto values = dragValues(slider, listener, c.steps);
        // Stops the test on a wrong count, because the loop below indexes both lists with the same
        // i.
        ASSERT_EQ(values.size(), c.values.size()) << c.name;
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_NEAR(values[i], c.values[i], 1e-5) << c.name << " " << i;
        EXPECT_EQ(listener.kinds().front(), 'B') << c.name;
        EXPECT_EQ(listener.kinds().back(), 'E') << c.name;
    }
}

// With an increment of 0.01, one plain notch up goes from 0.5 to 0.51, and two Shift notches down
// take 0.001 each, to 0.508. Every notch is a complete edit of its own.
TEST(SliderWheel, ShiftMakesTheStepATenth) {
    RecordingListener listener;
    CHorizontalSlider slider(CRect(0, 0, 100, 10), &listener, 0, 0, 100, nullptr, nullptr);
    slider.setWheelInc(0.01f);
    slider.setValue(0.5f);
    slider.onWheel(CPoint(50, 5), 1.f, CButtonState(0));
    slider.onWheel(CPoint(50, 5), -1.f, CButtonState(kShift));
    slider.onWheel(CPoint(50, 5), -1.f, CButtonState(kShift));
    EXPECT_EQ(listener.kinds(), "BCEBCEBCE");
    const auto values = listener.changedValues();
    ASSERT_EQ(values.size(), 3u);
    EXPECT_NEAR(values[0], 0.51f, 1e-6);
    EXPECT_NEAR(values[1], 0.509f, 1e-6);
    EXPECT_NEAR(values[2], 0.508f, 1e-6);
}

// No release is ever sent, so the end of the edit has to come from the press itself. The range is
// -18 to 18, which puts the middle at 0, and the start at 15 differs from both possible targets.
TEST(DefaultValue, ControlClickAndDoubleClickSetItAsOneEdit) {
    struct Case {
        const char* name;
        int32_t buttons;
        bool hasDefault;
        float expected;  ///< the value afterwards, from 15 (a plain click goes to the pointer instead)
        const char* kinds;
    };
    const Case cases[] = {
        {"control-click, default set", kLButton | kControl, true, 6.f, "BCE"},
        {"double-click, default set", kLButton | kDoubleClick, true, 6.f, "BCE"},
        {"double-click with Shift", kLButton | kDoubleClick | kShift, true, 6.f, "BCE"},
        {"no default set: the middle of the range", kLButton | kDoubleClick, false, 0.f, "BCE"},
        {"a right double-click is no gesture", kRButton | kDoubleClick, true, 15.f, ""},
    };
    for (const Case& c : cases) {
        RecordingListener listener;
        CHorizontalSlider slider(CRect(0, 0, 100, 10), &listener, 0, 0, 100, nullptr, nullptr);
        slider.setMin(-18.f);
        slider.setMax(18.f);
        if (c.hasDefault) slider.setDefaultValue(6.f);
        slider.setValue(15.f);
        CPoint p(90, 5);
        slider.onMouseDown(p, CButtonState(c.buttons));
        EXPECT_FLOAT_EQ(slider.getValue(), c.expected) << c.name;
        EXPECT_EQ(listener.kinds(), c.kinds) << c.name;
    }
}

// Indices count the separator and the disabled entry too, so going up from 3 passes 2 and 1 and
// lands on 0. At either end the menu neither wraps round nor reports an edit.
TEST(OptionMenuWheel, EachNotchStepsToTheNextChoosableEntryAsOneEdit) {
    struct Case {
        const char* name;
        int32_t start;
        float notch;  ///< positive: away from the user
        int32_t expected;
        const char* kinds;
    };
    // 0 "a", 1 separator, 2 "b" (disabled), 3 "c", 4 "d"
    const Case cases[] = {
        {"down to the next entry", 3, -1.f, 4, "BCE"},
        {"up skips the disabled entry and the separator", 3, 1.f, 0, "BCE"},
        {"down skips them too", 0, -1.f, 3, "BCE"},
        {"nothing above the first", 0, 1.f, 0, ""},
        {"nothing below the last", 4, -1.f, 4, ""},
    };
    for (const Case& c : cases) {
        RecordingListener listener;
        COptionMenu menu(CRect(0, 0, 100, 20), &listener, 7);
        menu.addEntry("a");
        menu.addEntry("", -1, CMenuItem::kSeparator);
        menu.addEntry("b", -1, CMenuItem::kDisabled);
        menu.addEntry("c");
        menu.addEntry("d");
        menu.setCurrent(c.start);
        menu.onWheel(CPoint(10, 10), c.notch, CButtonState(0));
        EXPECT_EQ(menu.getCurrentIndex(), c.expected) << c.name;
        EXPECT_EQ(listener.kinds(), c.kinds) << c.name;
        if (!listener.events.empty()) {
            // Event 1 is the change between begin and end; it carries the entry's index as the
            // value.
            EXPECT_EQ(listener.events[1].value, static_cast<float>(c.expected)) << c.name;
        }
    }
}

// A click switches the button over as one gesture; a press that does not end
// inside it, or that is broken off, leaves it as it was.
TEST(ToggleButtonClick, APressAndReleaseInsideSwitchesItOverAsOneGesture) {
    struct Case {
        const char* name;
        float start;
        int32_t buttons;
        CPoint release;  ///< the press is at (20, 10)
        bool cancelled;  ///< broken off instead of released
        float expected;
        const char* kinds;
    };
    const Case cases[] = {
        {"off to on", 0.f, kLButton, CPoint(30, 12), false, 1.f, "BCE"},
        {"on to off", 1.f, kLButton, CPoint(30, 12), false, 0.f, "BCE"},
        {"with Shift held, the same", 0.f, kLButton | kShift, CPoint(30, 12), false, 1.f, "BCE"},
        {"released outside", 0.f, kLButton, CPoint(30, 40), false, 0.f, "BE"},
        {"broken off", 1.f, kLButton, CPoint(30, 12), true, 1.f, "BE"},
        {"the right button", 0.f, kRButton, CPoint(30, 12), false, 0.f, ""},
    };
    for (const Case& c : cases) {
        RecordingListener listener;
        CToggleButton button(CRect(0, 0, 60, 20), &listener, 14, "Off", "On");
        button.setValue(c.start);
        CPoint press(20, 10), release = c.release;
        // The right button's press is not handled, so that row sends no move, release or cancel
        // after it.
        if (button.onMouseDown(press, CButtonState(c.buttons)) == kMouseEventHandled) {
            button.onMouseMoved(release, CButtonState(c.buttons));
            if (c.cancelled) {
                // The pointer is inside the button here, where a release would have switched it;
                // only the cancel keeps the old value.
                button.onMouseCancel();
            } else {
                button.onMouseUp(release, CButtonState(0));
            }
        }
        EXPECT_EQ(button.getValue(), c.expected) << c.name;
        EXPECT_EQ(button.isOn(), c.expected > 0.5f) << c.name;
        EXPECT_EQ(listener.kinds(), c.kinds) << c.name;
        // Holds after a cancel and an outside release as well: each begun edit must be closed.
        EXPECT_FALSE(button.isEditing()) << c.name;
    }
}

}  // namespace
