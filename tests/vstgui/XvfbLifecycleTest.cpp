// The editor view in a host window: sizing, painting read back from the
// server, timers on the host's run loop, closing and opening again.

#include "XvfbEditorFixture.h"

using namespace VSTGUI;
using namespace std::chrono_literals;

namespace guitest {
namespace {

const CColor kPanel(16, 23, 46);
const CColor kAccent(76, 139, 224);

uint32_t rgb(const CColor& c) { return (uint32_t{c.red} << 16) | (uint32_t{c.green} << 8) | c.blue; }

class LifecycleTest : public EditorFixture {
protected:
    CHorizontalSlider* slider = nullptr;
    COptionMenu* menu = nullptr;

    /// A panel with an accent bar slider (value 0) and a menu.
    void showPanel() {
        show(CRect(0, 0, 300.6, 200.7), [this](CFrame* frame) {
            frame->addView(new FillView(CRect(0, 0, 300.6, 200.7), kPanel));
            slider = new CHorizontalSlider(CRect(20, 20, 220, 40), &listener, 1, 0, 200, nullptr, nullptr);
            slider->setDrawStyle(CSlider::kDrawValue);
            slider->setValueColor(kAccent);
            frame->addView(slider);
            menu = new COptionMenu(CRect(20, 60, 120, 80), &listener, 2);
            menu->addEntry("one");
            menu->addEntry("two");
            frame->addView(menu);
        });
    }
};

TEST_F(LifecycleTest, TheHostWindowTakesTheFramesWholePixelSize) {
    editor = new TestEditor(CRect(0, 0, 300.6, 200.7), [](CFrame*) {});
    Steinberg::ViewRect before;
    editor->getSize(&before);
    EXPECT_EQ(before.getWidth(), 300);
    EXPECT_EQ(before.getHeight(), 200);
    std::string error;
    ASSERT_TRUE(host->attach(editor, error)) << error;
    EXPECT_EQ(host->requestedSize().getWidth(), 300);
    EXPECT_EQ(host->requestedSize().getHeight(), 200);
    EXPECT_EQ(host->width(), 300);
    Steinberg::ViewRect after;
    editor->getSize(&after);
    EXPECT_EQ(after.getWidth(), 300);
    EXPECT_EQ(after.getHeight(), 200);
    // Attached already: a second open is refused.
    EXPECT_FALSE(
        editor->open(reinterpret_cast<void*>(uintptr_t{host->windowId()}), PlatformType::kX11EmbedWindowID));
}

// What Linux hosts check before they show a view: a size to make the window
// from, and an XEmbed client window inside it.
TEST_F(LifecycleTest, HostsGetASizeFirstAndFindAnXEmbedClient) {
    std::string error;
    {
        // A view that knows its size only once attached cannot be shown.
        auto* sizeless = new TestEditor(CRect(0, 0, 300, 200), [](CFrame*) {});
        sizeless->setRect(Steinberg::ViewRect());
        EXPECT_EQ(vsthost::HostWindow::open(sizeless, error), nullptr);
        EXPECT_NE(error.find("no size"), std::string::npos) << error;
        sizeless->release();
    }
    editor = new TestEditor(CRect(0, 0, 240, 120), [](CFrame*) {});
    auto window = vsthost::HostWindow::open(editor, error);
    ASSERT_TRUE(window) << error;
    EXPECT_EQ(window->width(), 240);
    EXPECT_EQ(window->height(), 120);
    EXPECT_NE(window->embeddedWindow(), 0u);
    window->detach();
}

TEST_F(LifecycleTest, PixelsReadBackShowTheFrameAndDirtyViewsRepaintOnTheTimer) {
    showPanel();
    auto image = host->capture();
    ASSERT_EQ(image.width, 300);
    EXPECT_EQ(image.at(5, 5), rgb(kPanel));
    EXPECT_EQ(image.at(299, 199), rgb(kPanel));
    EXPECT_NE(image.at(100, 30), rgb(kAccent));

    slider->setValue(0.5f);  // by code: no edit, repainted at the next timer tick
    host->runFor(300ms);
    image = host->capture();
    EXPECT_EQ(image.at(21, 30), rgb(kAccent));
    EXPECT_EQ(image.at(118, 30), rgb(kAccent));
    EXPECT_NE(image.at(122, 30), rgb(kAccent));
    EXPECT_TRUE(listener.events.empty());
}

TEST_F(LifecycleTest, TimersFireThroughTheHostsRunLoop) {
    showPanel();
    EXPECT_EQ(host->eventHandlerCount(), 1u) << "the frame's X connection";
    EXPECT_EQ(host->timerCount(), 1u) << "the editor timer";
    const int start = editor->ticks;
    EXPECT_TRUE(waitFor([&] { return editor->ticks >= start + 3; }));
    // A faster idle rate: many more ticks in the same generous time.
    editor->setIdleRate(10);
    const int fast = editor->ticks;
    EXPECT_TRUE(waitFor([&] { return editor->ticks >= fast + 20; }));

    int fired = 0;
    auto timer = owned(new CVSTGUITimer([&](CVSTGUITimer*) { ++fired; }, 15));
    EXPECT_EQ(host->timerCount(), 2u);
    EXPECT_TRUE(waitFor([&] { return fired >= 3; }));
    timer->stop();
    EXPECT_EQ(host->timerCount(), 1u);
}

TEST_F(LifecycleTest, ClosingUnregistersEverythingAndTheEditorOpensAgain) {
    showPanel();
    // Close with the pop-up open: the gesture ends, nothing is chosen.
    host->click(70, 70);
    ASSERT_TRUE(waitFor([&] { return menu->isPopupOpen(); }));
    host->detach();
    EXPECT_EQ(host->eventHandlerCount(), 0u);
    EXPECT_EQ(host->timerCount(), 0u);
    EXPECT_EQ(listener.kinds(), "BE");
    EXPECT_EQ(editor->getFrame(), nullptr);
    const int ticks = editor->ticks;
    host->runFor(300ms);
    EXPECT_EQ(editor->ticks, ticks) << "no timer callbacks after close";

    listener.events.clear();
    std::string error;
    ASSERT_TRUE(host->attach(editor, error)) << error;
    settle();
    EXPECT_EQ(host->eventHandlerCount(), 1u);
    EXPECT_EQ(host->timerCount(), 1u);
    EXPECT_EQ(host->capture().at(5, 5), rgb(kPanel));
    EXPECT_TRUE(waitFor([&] { return editor->ticks > ticks; }));
    // The new views answer input (the old pointers now name the new views).
    host->click(120, 30);
    ASSERT_TRUE(waitForEvents(3));
    EXPECT_EQ(listener.kinds(), "BCE");
    EXPECT_NEAR(slider->getValue(), 100.5f / 200, 1e-5);
}

}  // namespace
}  // namespace guitest
