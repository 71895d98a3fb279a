// Sliders and check boxes under real pointer and keyboard input.

#include "XvfbEditorFixture.h"

using namespace VSTGUI;

namespace guitest {
namespace {

constexpr uint32_t kControlKey = 0xffe3;  // Control_L

class InputTest : public EditorFixture {
protected:
    CHorizontalSlider* hslider = nullptr;  // (20, 20)-(220, 40): 200 pixels of travel
    CVerticalSlider* vslider = nullptr;    // (250, 20)-(270, 120): 100 pixels, value grows upwards
    CCheckBox* checkBox = nullptr;         // (20, 60)-(120, 80)

    void SetUp() override {
        EditorFixture::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function. Without this check,
        // show() would go on to use a null host.
        if (HasFatalFailure()) return;
        show(CRect(0, 0, 300, 150), [this](CFrame* frame) {
            hslider = new CHorizontalSlider(CRect(20, 20, 220, 40), &listener, 1, 0, 200, nullptr, nullptr);
            vslider = new CVerticalSlider(CRect(250, 20, 270, 120), &listener, 2, 0, 100, nullptr, nullptr);
            checkBox = new CCheckBox(CRect(20, 60, 120, 80), &listener, 3, "Lock");
            // The casts give the braced list one element type, which three different pointer types
            // would not.
            for (CView* v :
                 {static_cast<CView*>(hslider), static_cast<CView*>(vslider), static_cast<CView*>(checkBox)})
                frame->addView(v);
        });
    }
};

struct DragCase {
    const char* name;
    int tag;
    std::vector<std::pair<int, int>> points;  // press at the first, move through the rest, release
    std::vector<float> values;                // expected valueChanged values
};

TEST_F(InputTest, DragGivesBeginValuesFollowingThePointerAndEnd) {
    // Values are taken at pixel centres: a press at x = 70 on the slider starting at 20 gives 70.5
    // - 20 = 50.5 of 200. The vertical one is turned over: y = 95 is 75.5 of 100 from the top, so
    // 1 - 0.755. Points beyond either end are held at 0 or 1.
    const DragCase cases[] = {
        {"horizontal",
         1,
         {{70, 30}, {120, 32}, {219, 30}, {400, 35}, {0, 30}},
         {50.5f / 200, 100.5f / 200, 199.5f / 200, 1.f, 0.f}},
        {"vertical",
         2,
         {{260, 95}, {258, 45}, {262, 0}, {260, 140}},
         {1 - 75.5f / 100, 1 - 25.5f / 100, 1.f, 0.f}},
    };
    for (const DragCase& c : cases) {
        listener.events.clear();
        host->movePointer(c.points[0].first, c.points[0].second);
        host->pressButton(1);
        // The press alone gives two events, the begin and a first value, so there are as many
        // values as points.
        ASSERT_TRUE(waitForEvents(2)) << c.name << ": " << listener.kinds();
        for (size_t i = 1; i < c.points.size(); ++i) {
            host->movePointer(c.points[i].first, c.points[i].second);
            // Waiting after each move ensures that its value has arrived before the pointer goes
            // on, so no two moves can merge into one.
            ASSERT_TRUE(waitForEvents(2 + i)) << c.name << " move " << i << ": " << listener.kinds();
        }
        host->releaseButton(1);
        // With five points that is one begin, five values and one end: 7 events.
        ASSERT_TRUE(waitForEvents(2 + c.points.size())) << c.name;
        // Leaves time for surplus events to turn up before the exact comparison.
        settle();

        EXPECT_EQ(listener.kinds(), "B" + std::string(c.values.size(), 'C') + "E") << c.name;
        const auto values = listener.changedValues();
        ASSERT_EQ(values.size(), c.values.size()) << c.name;
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_NEAR(values[i], c.values[i], 1e-5) << c.name << " " << i;
        for (const auto& e : listener.events) EXPECT_EQ(e.tag, c.tag) << c.name;
    }
}

TEST_F(InputTest, MovesWithoutAPressedButtonChangeNothing) {
    host->movePointer(70, 30);
    host->movePointer(150, 30);
    // There is no event to wait for, so the loop runs for a while to give a wrong one its chance.
    settle();
    EXPECT_TRUE(listener.events.empty());
    EXPECT_EQ(hslider->getValue(), 0.f);
}

TEST_F(InputTest, EachWheelNotchIsOneCompleteEditOfOneTenth) {
    hslider->setValue(0.5f);
    vslider->setValue(0.5f);
    host->scroll(100, 30, 1);
    ASSERT_TRUE(waitForEvents(3));
    host->scroll(260, 70, -2);
    // Two notches down are two separate edits of three events each, so 3 + 6 = 9. The vertical
    // slider goes from 0.5 to 0.4 and then 0.3.
    ASSERT_TRUE(waitForEvents(9));
    settle();
    EXPECT_EQ(listener.kinds(), "BCEBCEBCE");
    const auto values = listener.changedValues();
    ASSERT_EQ(values.size(), 3u);
    EXPECT_NEAR(values[0], 0.6f, 1e-6);
    EXPECT_NEAR(values[1], 0.4f, 1e-6);
    EXPECT_NEAR(values[2], 0.3f, 1e-6);
    EXPECT_EQ(listener.events[0].tag, 1);
    // Index 3 is the begin of the second edit, the first one from the vertical slider.
    EXPECT_EQ(listener.events[3].tag, 2);
}

TEST_F(InputTest, ControlClickSetsTheDefaultValueAsOneEdit) {
    // Starts away from the default of 0.5, so that the first click has something to change.
    hslider->setValue(0.9f);
    host->pressKey(kControlKey);
    host->click(40, 30);
    ASSERT_TRUE(waitForEvents(3));
    // Already at the default: the gesture is taken but sends nothing.
    host->click(150, 30);
    // Control stays down until after the second click. As a plain click, that one would have set
    // 130.5 / 200 and added another edit.
    host->releaseKey(kControlKey);
    settle();
    EXPECT_EQ(listener.kinds(), "BCE");
    EXPECT_FLOAT_EQ(hslider->getValue(), 0.5f);
    EXPECT_FLOAT_EQ(listener.events[1].value, 0.5f);
}

TEST_F(InputTest, ClickTogglesTheCheckBoxAndAReleaseOutsideKeepsIt) {
    host->click(30, 70);
    ASSERT_TRUE(waitForEvents(3));
    EXPECT_EQ(checkBox->getValue(), 1.f);
    host->click(30, 70);
    ASSERT_TRUE(waitForEvents(6));
    EXPECT_EQ(checkBox->getValue(), 0.f);
    host->movePointer(30, 70);
    host->pressButton(1);
    // y = 120 is below the box, which ends at 80. The release there still ends the gesture but
    // brings no value, so only two events follow the first six.
    host->movePointer(30, 120);
    host->releaseButton(1);
    ASSERT_TRUE(waitForEvents(8));
    settle();
    EXPECT_EQ(listener.kinds(), "BCEBCEBE");
    EXPECT_EQ(listener.changedValues(), (std::vector<float>{1.f, 0.f}));
    EXPECT_EQ(checkBox->getValue(), 0.f);
}

}  // namespace
}  // namespace guitest
