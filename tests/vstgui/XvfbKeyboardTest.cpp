// Keys and clicks as the X server sends them: typed characters reach the
// frame's focus view, and two quick presses in one place make a double-click.

#include <chrono>

#include "XvfbEditorFixture.h"
#include "vstgui/controls/ctextedit.h"

using namespace VSTGUI;

namespace guitest {
namespace {

constexpr uint32_t kShiftKey = 0xffe1, kLeftKey = 0xff51, kBackSpaceKey = 0xff08, kReturnKey = 0xff0d;

// Records the buttons of every press that reaches it.
class PressRecorder : public CView {
public:
    using CView::CView;
    CMouseEventResult onMouseDown(CPoint&, const CButtonState& buttons) override {
        presses.push_back(buttons);
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    std::vector<CButtonState> presses;
};

class KeyboardTest : public EditorFixture {
protected:
    CTextEdit* field = nullptr;        // (20, 20)-(220, 40)
    PressRecorder* target = nullptr;   // (20, 60)-(280, 140)
    std::vector<std::string> results;  // how the field's editing ended

    void SetUp() override {
        EditorFixture::SetUp();
        if (HasFatalFailure()) return;
        show(CRect(0, 0, 300, 150), [this](CFrame* frame) {
            field = new CTextEdit(CRect(20, 20, 220, 40), "9.70 s");
            field->setDoneFunction([this](CTextEdit* f, bool accepted) {
                results.push_back((accepted ? "accepted " : "cancelled ") + f->getText().getString());
            });
            frame->addView(field);
            target = new PressRecorder(CRect(20, 60, 280, 140));
            frame->addView(target);
        });
    }
    void giveTheFieldTheKeys() {
        editor->getFrame()->setFocusView(field);
        editor->getFrame()->requestKeyboardFocus();
        ASSERT_TRUE(waitFor([&] { return host->focusRequested(); }))
            << "the frame asks its embedder for the focus";
    }
};

TEST_F(KeyboardTest, TypedCharactersShiftedOrNotReachTheFocusViewWhereverThePointerIs) {
    giveTheFieldTheKeys();
    // Over the window, keys go to the frame's window; elsewhere the embedder
    // (which has the focus) hands them on.
    for (const bool pointerInside : {true, false}) {
        // Each time the field takes the focus a new editing starts.
        editor->getFrame()->setFocusView(nullptr);
        field->setText("9.70 s");
        editor->getFrame()->setFocusView(field);
        results.clear();
        host->movePointer(pointerInside ? 100 : 400, pointerInside ? 30 : 400);
        host->typeText("Small Hall 5!");
        host->tapKey(kLeftKey);
        host->tapKey(kBackSpaceKey);
        host->pressKey(kShiftKey);
        host->tapKey('a');
        host->releaseKey(kShiftKey);
        host->tapKey(kReturnKey);
        EXPECT_TRUE(waitFor([&] { return !results.empty(); })) << pointerInside;
        EXPECT_EQ(results, std::vector<std::string>{"accepted Small Hall A!"}) << pointerInside;
        settle();
    }
}

TEST_F(KeyboardTest, TwoQuickPressesInOnePlaceMakeADoubleClickAndAThirdStartsAfresh) {
    struct Case {
        const char* name;
        int secondX;  ///< the first press is at x = 100
        int pauseMs;  ///< between the first click and the second
        bool doubleClick;
    };
    const Case cases[] = {
        {"quick, same place", 100, 0, true},
        {"quick, a few pixels off", 103, 0, true},
        {"quick, too far", 110, 0, false},
        {"too slow", 100, 600, false},
    };
    for (const Case& c : cases) {
        target->presses.clear();
        host->click(100, 100);
        if (c.pauseMs > 0) host->runFor(std::chrono::milliseconds(c.pauseMs));
        host->click(c.secondX, 100);
        host->click(c.secondX, 100);  // a third press right after
        ASSERT_TRUE(waitFor([&] { return target->presses.size() == 3; })) << c.name;
        EXPECT_FALSE(target->presses[0].isDoubleClick()) << c.name;
        EXPECT_EQ(target->presses[1].isDoubleClick(), c.doubleClick) << c.name;
        // After a double-click the next press starts counting again.
        EXPECT_EQ(target->presses[2].isDoubleClick(), !c.doubleClick) << c.name;
        EXPECT_TRUE(target->presses[1].isLeftButton()) << c.name;
        host->runFor(std::chrono::milliseconds(500));
    }
}

}  // namespace
}  // namespace guitest
