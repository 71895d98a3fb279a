// The option menu's pop-up under real pointer and keyboard input.

#include "XvfbEditorFixture.h"

using namespace VSTGUI;

namespace guitest {
namespace {

constexpr uint32_t kEscape = 0xff1b, kReturn = 0xff0d, kDown = 0xff54;

class MenuTest : public EditorFixture {
protected:
    COptionMenu* menu = nullptr;          // (40, 10)-(140, 30), five entries, entry 1 current
    CHorizontalSlider* slider = nullptr;  // (20, 120)-(280, 140), below where the pop-up opens

    void SetUp() override {
        EditorFixture::SetUp();
        if (HasFatalFailure()) return;
        show(CRect(0, 0, 300, 150), [this](CFrame* frame) {
            menu = new COptionMenu(CRect(40, 10, 140, 30), &listener, 7);
            for (const char* name :
                 {"Small Closet", "Small Room", "Medium Room", "Large Hall", "Large Cathedral"})
                menu->addEntry(name);
            menu->setFont(kNormalFontSmall);
            menu->setCurrent(1);
            frame->addView(menu);
            slider = new CHorizontalSlider(CRect(20, 120, 280, 140), &listener, 8, 0, 260, nullptr, nullptr);
            frame->addView(slider);
        });
    }

    void openByClick() {
        host->click(90, 20);
        ASSERT_TRUE(waitFor([&] { return menu->isPopupOpen(); }));
        ASSERT_EQ(listener.kinds(), "B");
    }
    /// Window position of the middle of entry `row`: the pop-up opens right
    /// below the menu, one pixel of border, then rows of the font size + 6.
    static std::pair<int, int> rowCentre(int row) { return {60, 30 + 1 + 20 * row + 10}; }
};

TEST_F(MenuTest, AnEntryChosenWithThePointerBecomesTheValue) {
    openByClick();
    const auto p = rowCentre(3);
    host->movePointer(p.first, p.second);
    host->click(p.first, p.second);
    ASSERT_TRUE(waitForEvents(3));
    settle();
    EXPECT_FALSE(menu->isPopupOpen());
    EXPECT_EQ(listener.kinds(), "BCE");
    ASSERT_EQ(listener.events.size(), 3u);
    EXPECT_EQ(listener.events[1].value, 3.f);
    EXPECT_EQ(menu->getCurrentIndex(), 3);
    EXPECT_EQ(menu->getCurrent()->getTitle(), UTF8String("Large Hall"));
}

TEST_F(MenuTest, AnEntryChosenWithTheKeyboardBecomesTheValue) {
    openByClick();
    host->tapKey(kDown);
    host->tapKey(kDown);
    host->tapKey(kReturn);
    ASSERT_TRUE(waitForEvents(3));
    settle();
    EXPECT_EQ(listener.kinds(), "BCE");
    EXPECT_EQ(menu->getValue(), 3.f);
    EXPECT_FALSE(menu->isPopupOpen());
}

TEST_F(MenuTest, ACancelledMenuChangesNothing) {
    struct Case {
        const char* name;
        std::function<void()> cancel;
    };
    const Case cases[] = {
        {"Escape", [&] { host->tapKey(kEscape); }},
        // Outside the pop-up, on the slider: the click only closes the pop-up.
        {"click outside", [&] { host->click(250, 130); }},
    };
    for (const Case& c : cases) {
        listener.events.clear();
        openByClick();
        host->tapKey(kDown);
        c.cancel();
        ASSERT_TRUE(waitFor([&] { return !menu->isPopupOpen(); })) << c.name;
        settle();
        EXPECT_EQ(listener.kinds(), "BE") << c.name;
        EXPECT_EQ(menu->getValue(), 1.f) << c.name;
        EXPECT_EQ(slider->getValue(), 0.f) << c.name;
    }
}

TEST_F(MenuTest, TheMenuShowsTheChosenEntry) {
    auto textPixels = [&] {
        const auto image = host->capture();
        int n = 0;
        for (int y = 12; y < 28; ++y)
            for (int x = 42; x < 138; ++x) n += (image.at(x, y) & 0xff) > 128;
        return n;
    };
    const int before = textPixels();
    menu->setCurrent(4);  // "Large Cathedral": more ink than "Small Room"
    host->runFor(std::chrono::milliseconds(250));
    EXPECT_GT(before, 20);
    EXPECT_GT(textPixels(), before);
}

}  // namespace
}  // namespace guitest
