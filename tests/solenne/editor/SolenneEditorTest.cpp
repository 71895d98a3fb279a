// The plug-in's editor in a host window with real input: what it shows, what
// it sends to the host, and how it follows the controller.

#include <cmath>
#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#endif

#include "EditorFixture.h"
#include "framework_editor/EditorPalette.h"
#include "pluginterfaces/gui/iplugview.h"
#include "solenne_editor/SolenneImageSet.h"

using namespace Steinberg;
using editortest::along;
using editortest::centreOf;
using editortest::Pixel;
using editortest::rgb;
using Steinberg::Vst::ParamID;
using vsthost::HostCall;

using editortest::Box;
using namespace editortest::face;

namespace {

// The preset test sets a program through this parameter id; the normalised value is the program's
// index divided by 13.
constexpr ParamID kProgramId = 0x7fff0000;

// Leaves out alpha, so a palette colour can be compared directly with a captured pixel packed the
// same way.
uint32_t rgbOf(const VSTGUI::CColor& c) { return rgb(c.red, c.green, c.blue); }
const uint32_t kBackground = rgbOf(quorelle::kColorBackground);
const uint32_t kFrame = rgbOf(quorelle::kColorFrame);
const uint32_t kAccent = rgbOf(quorelle::kColorAccent);
const uint32_t kSliderBack = rgbOf(quorelle::kColorSliderBack);
const uint32_t kLogoField =
    rgb(quorelle::solenne::images::kLogoField.r, quorelle::solenne::images::kLogoField.g,
        quorelle::solenne::images::kLogoField.b);

// For a horizontal slider the fraction matches the normalised value: dragging to 0.7 is expected
// to give 0.7 within 0.02. So a pixel below the value lies on the bar, and one above it on the
// track.
Pixel at(const Box& b, double fraction) { return along(b.x, b.y, b.w, b.h, fraction); }
Pixel centre(const Box& b) { return centreOf(b.x, b.y, b.w, b.h); }
// A vertical slider's pixel at a fraction of its height from the bottom.
Pixel up(const Box& b, double fraction) {
    // Layout units become window pixels here. Window y grows downwards, so the fraction is taken
    // off the bottom edge: between top 100 and bottom 200, 0.3 gives y = 170.
    const VSTGUI::CRect r = quorelle::toPixelRect(b.x, b.y, b.w, b.h);
    return {static_cast<int>((r.left + r.right) / 2),
            static_cast<int>(r.bottom - (r.bottom - r.top) * fraction)};
}
uint32_t pixel(const vsthost::WindowImage& image, Pixel p) { return image.at(p.x, p.y); }

// Keeps the calls for one parameter in the order they came, so tests can check front, back and
// index. Restart requests are no edits; one whose id happened to match would upset the counts.
std::vector<HostCall> callsFor(const std::vector<HostCall>& calls, ParamID id) {
    std::vector<HostCall> out;
    for (const HostCall& c : calls)
        if (c.id == id && c.kind != HostCall::kRestartComponent) out.push_back(c);
    return out;
}

using SolenneEditor = editortest::EditorTest;

TEST_F(SolenneEditor, WindowShowsPanelLogoAndSlidersWhereTheLayoutPutsThem) {
    {
        // Hosts ask the size first and make their window that size.
        IPtr<IPlugView> fresh = owned(controller->controller()->createView("editor"));
        // This view is never attached, so its size has to be right before any window exists. It is
        // released at the end of the block, before the editor under test opens.
        ASSERT_TRUE(fresh);
        ViewRect before;
        ASSERT_EQ(fresh->getSize(&before), kResultOk);
        EXPECT_EQ(before.getWidth(), 888);
        EXPECT_EQ(before.getHeight(), 600);
    }
    ASSERT_TRUE(openEditor());
    EXPECT_EQ(window->width(), 888);
    EXPECT_EQ(window->height(), 600);
    ViewRect size;
    ASSERT_EQ(view->getSize(&size), kResultOk);
    EXPECT_EQ(size.getWidth(), 888);
    EXPECT_EQ(size.getHeight(), 600);

    const vsthost::WindowImage image = capture();
    struct Expect {
        const char* what;
        Pixel where;
        uint32_t colour;
    };
    // Most sliders get one probe on each side of their value: at 0.6 MasterMix must show the bar
    // at 0.4 and the track at 0.8. Changing a default beyond its probes breaks these rows. In a
    // window 888 wide, x = 887 is the last column.
    const Expect expected[] = {
        {"panel", {625, 300}, kBackground},
        {"left border", {0, 300}, kFrame},
        {"right border, right of the column", {887, 300}, kFrame},
        {"between the face and the column", {630, 300}, kBackground},
        {"top border", {300, 0}, kFrame},
        {"logo field", {18, 8}, kLogoField},
        {"right of the logo", {165, 40}, kBackground},
        {"below the logo", {60, 75}, kBackground},
        {"ReverbTime bar at the default (0.86)", at(kReverbTimeSlider, 0.5), kAccent},
        {"ReverbTime track past the value", at(kReverbTimeSlider, 0.95), kSliderBack},
        {"MasterMix bar (0.6)", at(kMasterMixSlider, 0.4), kAccent},
        {"MasterMix track", at(kMasterMixSlider, 0.8), kSliderBack},
        {"left level bar (0 dB)", up(kLevelL, 0.3), kAccent},
        {"left level track", up(kLevelL, 0.7), kSliderBack},
        {"right level bar", up(kLevelR, 0.3), kAccent},
    };
    for (const Expect& e : expected)
        EXPECT_EQ(pixel(image, e.where), e.colour) << e.what << " at " << e.where.x << "," << e.where.y
                                                   << std::hex << ": 0x" << pixel(image, e.where);
    // The logo's white letters lie somewhere in its middle.
    bool white = false;
    // Both loops test the flag, so the search stops at the first white pixel and a later pixel
    // cannot reset it.
    for (int x = 40; x < 140 && !white; ++x)
        for (int y = 25; y < 55 && !white; ++y) white = image.at(x, y) == rgb(255, 255, 255);
    EXPECT_TRUE(white) << "no logo lettering";
}

TEST_F(SolenneEditor, DraggingTheReverbTimeSliderEditsItAndItsTextFollows) {
    ASSERT_TRUE(openEditor());
    // Must be taken before the drag, as the value text is compared with this picture at the end.
    const vsthost::WindowImage before = capture();
    drag(at(kReverbTimeSlider, 0.3), at(kReverbTimeSlider, 0.7));
    const auto calls = host.calls();
    // The shortest gesture is begin, one value, end. Stopping here on fewer calls also keeps
    // front() and back() valid.
    ASSERT_GE(calls.size(), 3u) << calls.size();
    EXPECT_EQ(calls.front(), (HostCall{HostCall::kBeginEdit, 3, 0.0, 0}));
    EXPECT_EQ(calls.back(), (HostCall{HostCall::kEndEdit, 3, 0.0, 0}));
    // Lies below the normalised range, so the first value always passes the comparison.
    double previous = -1;
    // Skips the begin at the front and the end at the back. After the loop `previous` holds the
    // last value sent, which must be near the drop point and equal to what the controller stores.
    for (size_t i = 1; i + 1 < calls.size(); ++i) {
        EXPECT_EQ(calls[i].kind, HostCall::kPerformEdit);
        EXPECT_EQ(calls[i].id, 3u);
        EXPECT_GE(calls[i].value, previous) << "values follow the pointer rightwards";
        previous = calls[i].value;
    }
    EXPECT_NEAR(previous, 0.7, 0.02);
    EXPECT_NEAR(controller->controller()->getParamNormalized(3), previous, 1e-6);

    // The text is redrawn from the event loop, so the loop has to turn before the second capture.
    run(200);
    const vsthost::WindowImage after = capture();
    const VSTGUI::CRect text =
        quorelle::toPixelRect(kReverbTimeValue.x, kReverbTimeValue.y, kReverbTimeValue.w, kReverbTimeValue.h);
    bool changed = false;
    // Leaves out the outermost pixels of the box, so only a change inside it counts.
    for (int x = static_cast<int>(text.left) + 1; x < static_cast<int>(text.right) - 1; ++x)
        for (int y = static_cast<int>(text.top) + 1; y < static_cast<int>(text.bottom) - 1; ++y)
            changed = changed || before.at(x, y) != after.at(x, y);
    EXPECT_TRUE(changed) << "the value text did not change";
}

TEST_F(SolenneEditor, AutomationAndPresetsReachTheSlidersWithinAFewRefreshes) {
    ASSERT_TRUE(openEditor());
    // Makes sure the pixel starts on the bar; otherwise the wait below could succeed without any
    // update. At 0.1 the bar ends left of the middle, which then shows the track.
    ASSERT_EQ(pixel(capture(), at(kReverbTimeSlider, 0.5)), kAccent);
    controller->controller()->setParamNormalized(3, 0.1);  // as a host applies automation
    EXPECT_TRUE(runUntil([&] { return pixel(capture(), at(kReverbTimeSlider, 0.5)) == kSliderBack; }));

    ASSERT_EQ(pixel(capture(), at(kMasterMixSlider, 0.5)), kAccent);
    controller->controller()->setParamNormalized(kProgramId, 9 / 13.0);  // Slap-Back: MasterMix 35 %
    // MasterMix falls from 0.6 to 0.35, so the pixel at 0.5 turns to track while the one at 0.3
    // stays on the bar.
    EXPECT_TRUE(runUntil([&] { return pixel(capture(), at(kMasterMixSlider, 0.5)) == kSliderBack; }));
    EXPECT_EQ(pixel(capture(), at(kMasterMixSlider, 0.3)), kAccent);
    // ReverbTime was left at 0.1, where this pixel is track. It turns to the bar colour only if
    // the preset's own value arrives as well.
    EXPECT_TRUE(runUntil([&] { return pixel(capture(), at(kReverbTimeSlider, 0.3)) == kAccent; }));
}

TEST_F(SolenneEditor, ChoosingSmallHallInTheRoomMenuEditsRoomSize) {
    ASSERT_TRUE(openEditor());
    window->click(centre(kRoomMenu).x, centre(kRoomMenu).y);
    // The click opens the pop-up and begins the menu's gesture.
    ASSERT_TRUE(runUntil([&] { return !callsFor(host.calls(), 6).empty(); })) << calls();
    run(200);
    for (int i = 0; i < 4; ++i) window->tapKey(0xff52);  // Up, from Large Cathedral (9) to Small Hall (5)
    window->tapKey(0xff0d);                              // Return
    // Waits for the third call, the end of the gesture; the exact count is checked afterwards.
    EXPECT_TRUE(runUntil([&] { return callsFor(host.calls(), 6).size() >= 3; })) << this->calls();
    const auto calls = callsFor(host.calls(), 6);
    ASSERT_EQ(calls.size(), 3u) << calls.size();
    EXPECT_EQ(calls[0].kind, HostCall::kBeginEdit);
    EXPECT_EQ(calls[1].kind, HostCall::kPerformEdit);
    // Ten rooms, numbered 0 to 9, spread over the range 0 to 1, so entry 5 is 5/9, about 0.556.
    EXPECT_NEAR(calls[1].value, 5.0 / 9.0, 1e-6);
    EXPECT_EQ(calls[2].kind, HostCall::kEndEdit);
    EXPECT_EQ(controller->valueText(6, controller->controller()->getParamNormalized(6)), "Small Hall");
}

TEST_F(SolenneEditor, AxisMenusChooseWhatThePadDrivesAndSendNothing) {
    ASSERT_TRUE(openEditor());
    window->click(centre(kXAxisMenu).x, centre(kXAxisMenu).y);
    run(400);
    for (int i = 0; i < 4; ++i) window->tapKey(0xff52);  // from MasterMix (5) to Diffusion (1)
    window->tapKey(0xff0d);
    run(400);
    // Choosing an axis is the editor's own setting and no parameter edit, so not even a begin may
    // reach the host.
    EXPECT_TRUE(host.calls().empty()) << calls();

    // Top-left corner: horizontal 0, vertical 1. Bottom-right: 1 and 0.
    const VSTGUI::CRect pad = quorelle::toPixelRect(kPad.x, kPad.y, kPad.w, kPad.h);
    struct Corner {
        int x, y;
        double xValue, yValue;
    };
    // The corners need whole pixels inside the pad. With a left edge at 12.5 ceil gives 13; with a
    // right edge at 300.5 the cast and the subtraction give 299.
    const Corner corners[] = {
        {static_cast<int>(std::ceil(pad.left)), static_cast<int>(std::ceil(pad.top)), 0.0, 1.0},
        {static_cast<int>(pad.right) - 1, static_cast<int>(pad.bottom) - 1, 1.0, 0.0},
    };
    for (const Corner& c : corners) {
        // Each corner is counted alone: one click makes begin, value and end for each axis, so
        // index 1 is the value.
        host.clear();
        window->click(c.x, c.y);
        run(100);
        // Only the horizontal axis was changed, to parameter 1; the vertical one still drives
        // parameter 3.
        const auto x = callsFor(host.calls(), 1), y = callsFor(host.calls(), 3);
        ASSERT_EQ(x.size(), 3u) << calls();
        ASSERT_EQ(y.size(), 3u) << calls();
        EXPECT_NEAR(x[1].value, c.xValue, 0.01);
        EXPECT_NEAR(y[1].value, c.yValue, 0.01);
        EXPECT_TRUE(callsFor(host.calls(), 5).empty()) << "MasterMix is no longer on the pad";
    }
}

TEST_F(SolenneEditor, RightButtonDragOnThePadChangesNothingAfterTheFirstPoint) {
    ASSERT_TRUE(openEditor());
    const VSTGUI::CRect pad = quorelle::toPixelRect(kPad.x, kPad.y, kPad.w, kPad.h);
    const Pixel from{static_cast<int>(pad.left + 100), static_cast<int>(pad.top + 100)};
    drag(from, {from.x + 150, from.y + 80}, 3);
    // This local hides the fixture's calls(), hence `this->calls()` in the message below.
    const auto calls = host.calls();
    // One begin, one value and one end for each of the two axes. If the pad followed the pointer,
    // further values would appear between the begins and the ends.
    ASSERT_EQ(calls.size(), 6u) << this->calls();
    EXPECT_EQ(calls[0], (HostCall{HostCall::kBeginEdit, 5, 0.0, 0}));
    EXPECT_EQ(calls[1], (HostCall{HostCall::kBeginEdit, 3, 0.0, 0}));
    EXPECT_EQ(calls[2].kind, HostCall::kPerformEdit);
    EXPECT_EQ(calls[3].kind, HostCall::kPerformEdit);
    EXPECT_EQ(calls[4], (HostCall{HostCall::kEndEdit, 5, 0.0, 0}));
    EXPECT_EQ(calls[5], (HostCall{HostCall::kEndEdit, 3, 0.0, 0}));
}

TEST_F(SolenneEditor, LockMovesBothOutputLevelsAndUnlockedTheyAreIndependent) {
    ASSERT_TRUE(openEditor());
    drag(up(kLevelL, 0.5), up(kLevelL, 0.8));
    const auto left = callsFor(host.calls(), 8), right = callsFor(host.calls(), 9);
    // Also keeps the unsigned `left.size() - 2` below from wrapping round.
    ASSERT_GE(left.size(), 3u) << calls();
    ASSERT_EQ(right.size() % 3, 0u) << calls();
    // The dragged slider sends one begin, N values and one end; its partner sends a whole begin,
    // value, end for each value. Seven calls on the left mean five moves, so fifteen calls on the
    // right.
    ASSERT_EQ(right.size() / 3, left.size() - 2) << "one complete partner edit per move\n" << calls();
    for (size_t i = 0; i < right.size(); i += 3) {
        EXPECT_EQ(right[i].kind, HostCall::kBeginEdit);
        EXPECT_EQ(right[i + 1].kind, HostCall::kPerformEdit);
        EXPECT_EQ(right[i + 2].kind, HostCall::kEndEdit);
        // Steps of three on the right match single steps on the left, past its begin: i = 0 pairs
        // with left[1], i = 3 with left[2].
        EXPECT_EQ(right[i + 1].value, left[1 + i / 3].value) << "the partner gets the same value";
    }
    EXPECT_EQ(controller->controller()->getParamNormalized(9),
              controller->controller()->getParamNormalized(8));

    // The check box below the "Output Level" label takes the click.
    const Pixel lock = along(10, 284, 40, 11, 0.15);
    // The first half has shown the lock to be on, so one click turns it off.
    window->click(lock.x, lock.y);
    run(100);
    // Drops the calls of the locked drag, which would otherwise fail the check that parameter 9
    // stays silent.
    host.clear();
    // Starts at 0.8, where the first drag left the slider.
    drag(up(kLevelL, 0.8), up(kLevelL, 0.3));
    EXPECT_FALSE(callsFor(host.calls(), 8).empty());
    EXPECT_TRUE(callsFor(host.calls(), 9).empty()) << calls();
}

TEST_F(SolenneEditor, ClosingAndOpeningAgainGivesAFreshEditorAndASecondOpenIsRefused) {
    ASSERT_TRUE(openEditor());
#ifdef _WIN32
    EXPECT_NE(view->attached(window->windowId(), kPlatformTypeHWND), kResultOk);
#else
    // X11 window ids are plain numbers, not addresses; the interface takes them widened into a
    // pointer.
    EXPECT_NE(view->attached(reinterpret_cast<void*>(static_cast<uintptr_t>(window->windowId())),
                             kPlatformTypeX11EmbedWindowID),
              kResultOk);
#endif
    for (int round = 0; round < 3; ++round) {
        closeEditor();
        // Whatever the editor registered with the host's loop must be gone once it is closed, or
        // the loop would call into a dead view.
        EXPECT_EQ(window->eventHandlerCount(), 0u);
        EXPECT_EQ(window->timerCount(), 0u);
        ASSERT_TRUE(openEditor());
        // 0.15 and 0.95 lie on either side of both the default 0.86 and the roughly 0.4 that an
        // earlier round's drag leaves behind.
        EXPECT_EQ(pixel(capture(), at(kReverbTimeSlider, 0.15)), kAccent) << "round " << round;
        EXPECT_EQ(pixel(capture(), at(kReverbTimeSlider, 0.95)), kSliderBack) << "round " << round;
        drag(at(kReverbTimeSlider, 0.2), at(kReverbTimeSlider, 0.4));
        EXPECT_FALSE(callsFor(host.calls(), 3).empty()) << "round " << round;
    }
}

// A host that closes the editor in the middle of a gesture still gets its end:
// otherwise the parameter stays "touched" for automation.
TEST_F(SolenneEditor, ClosingInTheMiddleOfAGestureEndsIt) {
    struct Case {
        const char* what;
        Pixel press;
        std::vector<ParamID> ids;
    };
    const VSTGUI::CRect pad = quorelle::toPixelRect(kPad.x, kPad.y, kPad.w, kPad.h);
    const Case cases[] = {
        {"slider", at(kReverbTimeSlider, 0.3), {3}},
        {"pad", {static_cast<int>(pad.left + 50), static_cast<int>(pad.top + 50)}, {5, 3}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(openEditor());
        window->movePointer(c.press.x, c.press.y);
        window->pressButton(1);
        run(50);
        window->movePointer(c.press.x + 40, c.press.y + 10);
        run(50);
        closeEditor();
        // Released only after closing, so the release cannot be what ended the gesture, and the
        // button is up again for the next case.
        window->releaseButton(1);
        // The gesture ends inside the host's removed(): the host hears of it
        // on its loop's next turn, not from inside that call.
        host.pump();
        for (ParamID id : c.ids) {
            const auto calls = callsFor(host.calls(), id);
            ASSERT_FALSE(calls.empty()) << c.what;
            EXPECT_EQ(calls.front().kind, HostCall::kBeginEdit) << c.what;
            EXPECT_EQ(calls.back().kind, HostCall::kEndEdit) << c.what << "\n" << this->calls();
        }
    }
}

// Hosts open and close editors often, and some destroy their window before
// they remove the view; neither may crash or leak (the sanitizer build checks).
#ifdef _WIN32
// Windows of this thread: top-level ones (pop-ups included), or the children of `parent`.
int countWindows(HWND parent = nullptr) {
    int n = 0;
    // The lambda captures nothing, as it must convert to a plain callback pointer; the counter
    // travels through the LPARAM instead. Returning TRUE keeps the enumeration going.
    auto count = [](HWND, LPARAM p) -> BOOL {
        ++*reinterpret_cast<int*>(p);
        return TRUE;
    };
    if (parent) {
        EnumChildWindows(parent, count, reinterpret_cast<LPARAM>(&n));
    } else {
        EnumThreadWindows(GetCurrentThreadId(), count, reinterpret_cast<LPARAM>(&n));
    }
    return n;
}
#endif

TEST_F(SolenneEditor, SurvivesManyOpeningsAndAHostWindowDestroyedFirst) {
    ASSERT_TRUE(openEditor());
    closeEditor();
#ifdef _WIN32
    // Counted after one full open and close, so windows created once, at the first opening, belong
    // to the baseline and do not look like leaks.
    const int windowsBefore = countWindows();
#endif
    for (int round = 0; round < 20; ++round) {
        ASSERT_TRUE(openEditor()) << "round " << round;
        closeEditor();
    }
#ifdef _WIN32
    // Each editor's windows went with it.
    EXPECT_EQ(countWindows(window->windowId()), 0);
    EXPECT_EQ(countWindows(), windowsBefore);
#endif
    ASSERT_TRUE(openEditor());
    window->destroyWindow();
    // The loop turns with the view still attached to a destroyed window, so timers and late events
    // get their chance to fire before the view is removed.
    run(200);
    closeEditor();
    EXPECT_EQ(window->eventHandlerCount(), 0u);
    EXPECT_EQ(window->timerCount(), 0u);
}

// A host that quits through exit() with the editor open closes the view from
// its exit handlers, which run after the module's static objects are gone
// (the handler was registered before the module was loaded).
struct QuittingHost {
    vsthost::RecordingComponentHandler handler;
    std::unique_ptr<vsthost::ControllerInstance> controller;
    IPtr<IPlugView> view;
    std::unique_ptr<vsthost::HostWindow> window;
};
// Exit handlers take no argument, so this is how closeEditorAtExit finds the host. It stays null
// until openEditorThenQuit has loaded the module.
QuittingHost* quitting = nullptr;

void closeEditorAtExit() {
    // Without a window there is nothing to close. The process then ends with the status given to
    // exit, not 7, and the test fails.
    if (!quitting || !quitting->window) return;
    // Detach first, while the reference still keeps the view alive, then let go of it.
    quitting->window->detach();
    quitting->view = nullptr;
    // _Exit does not promise to flush stdio buffers, so pending output is written first.
    std::fflush(stdout);
    std::_Exit(7);  // the view was closed: report it with an exit code of our own
}

void openEditorThenQuit() {
    // Has to stay ahead of the module's loading: exit runs handlers in reverse order of
    // registration, so this one comes after those the module adds.
    std::atexit(closeEditorAtExit);
    std::string error;
    auto* module = vsthost::Module::open(SOLENNE_TEST_BUNDLE, error).release();  // stays loaded, as at exit
    // Each failing step has its own exit code: 2 for the module, 3 for the controller, 4 for the
    // window. _Exit skips the exit handlers, so none of them can turn into 7.
    if (!module) std::_Exit(2);
    quitting = new QuittingHost;
    quitting->controller = vsthost::ControllerInstance::create(*module, &quitting->handler, error);
    if (!quitting->controller) std::_Exit(3);
    quitting->view = owned(quitting->controller->controller()->createView("editor"));
    quitting->window = vsthost::HostWindow::open(quitting->view.get(), error);
    if (!quitting->window) std::_Exit(4);
    quitting->window->runFor(std::chrono::milliseconds(200));
    // Must be exit, not _Exit, so that the handler runs. The 0 is seen only if the handler returns
    // early.
    std::exit(0);
}

TEST(SolenneEditorAtExit, AHostThatQuitsWithTheEditorOpenClosesItFromItsExitHandler) {
    // In this style the child process runs the test binary afresh instead of continuing from a
    // fork, so modules loaded by earlier tests cannot upset the order of exit handlers.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(openEditorThenQuit(), testing::ExitedWithCode(7), "");
}

}  // namespace
