// The LV2 UI embedded as hosts that hand it a plain X window embed it: the
// library loaded with dlopen, instantiated with our window as ui:parent, and
// driven only by idle() at about 30 Hz. What lands in the window, what the UI
// writes to the ports with which touches, how reported values show, and how
// it closes, all with real input through XTest and pixels read back.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/core/lv2.h>
#include <lv2/urid/urid.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Lv2UiHost.h"
#include "XServer.h"
#include "framework_editor/EditorLayout.h"
#include "framework_editor/EditorPalette.h"
#include "host_window/HostWindow.h"
#include "lv2/SolenneLv2Identity.h"
#include "params/ParamRegistry.h"
#include "params/SolenneParams.h"

using lv2uitest::HostOptions;
using lv2uitest::UiCall;
using lv2uitest::UiInstance;
using lv2uitest::UiLibrary;
namespace solenne = quorelle::solenne;

namespace {

// Drives the built UI library as a host would and judges it from outside: by the port calls it
// makes, by pixels in the X window and by what the server says of the windows. The fixture opens
// the library and a host window, and a test then instantiates the UI in it. run() alternates
// window events and idle(), which carries the UI's drawing and reactions. Input goes in by
// pointer, keys or portEvent(); results come out of ui->calls() and pixelAt(). DspSide adds the
// plug-in itself where notifications are tested. The size here is in pixels at scale 1.
constexpr int kWidth = 888, kHeight = 600;

// A rectangle in layout units, not pixels; toPixelRect converts it before a test points at it.
struct Box {
    double x, y, w, h;
};
// Where things are on the face, in layout units.
constexpr Box kPreDelaySlider{95, 41, 166, 15};
// These rectangles have to match the editor's layout: the tests click and read pixels at fractions
// of them, and a shifted one would hit something else.
constexpr Box kReverbTimeSlider{95, 92, 166, 15};
constexpr Box kReverbTimeValue{263, 92, 56, 15};
constexpr Box kMasterMixSlider{95, 126, 166, 15};
constexpr Box kLevelL{8, 162, 27, 111};
constexpr Box kRoomMenu{180, 4, 96, 15};
// In the column right of the face of the ten, which is 631 pixels wide.
constexpr Box kLowCutSlider{quorelle::toLayoutX(631) + 8, 58, 120, 15};
// toLayoutX turns the 631 pixels into layout units first, so the 8 added to it is in layout units
// as well.
constexpr Box kWidthSlider{quorelle::toLayoutX(631) + 8, 126, 120, 15};
constexpr Box kFreezeSwitch{quorelle::toLayoutX(631) + 8, 194, 56, 15};
constexpr Box kDuckingSlider{quorelle::toLayoutX(631) + 8, 228, 120, 15};

using lv2uitest::Pixel;
using lv2uitest::XServer;
// The pixel at `fraction` of the width, counted from the left, at half the height. On a horizontal
// slider it serves both as the place to grab and as the place to read the fill.
Pixel along(const Box& b, double fraction) {
    const VSTGUI::CRect r = quorelle::toPixelRect(b.x, b.y, b.w, b.h);
    return {static_cast<int>(r.left + (r.right - r.left) * fraction),
            static_cast<int>((r.top + r.bottom) / 2)};
}
// For vertical sliders: the fraction counts from the bottom, while y grows downwards. 0.8 is
// therefore near the top, at bottom minus 0.8 of the height.
Pixel up(const Box& b, double fraction) {
    const VSTGUI::CRect r = quorelle::toPixelRect(b.x, b.y, b.w, b.h);
    return {static_cast<int>((r.left + r.right) / 2),
            static_cast<int>(r.bottom - (r.bottom - r.top) * fraction)};
}
// Packs the colour as 0xRRGGBB, the form the captured pixels are compared in: red 255, green 128,
// blue 0 gives 0xFF8000. Alpha is dropped.
uint32_t rgbOf(const VSTGUI::CColor& c) {
    return (static_cast<uint32_t>(c.red) << 16) | (static_cast<uint32_t>(c.green) << 8) | c.blue;
}
// A slider's value is read by colour: kAccent at a point means the bar reaches it, kSliderBack
// that it ends before it.
const uint32_t kAccent = rgbOf(quorelle::kColorAccent);
const uint32_t kSliderBack = rgbOf(quorelle::kColorSliderBack);
const uint32_t kFrame = rgbOf(quorelle::kColorFrame);
const uint32_t kBackground = rgbOf(quorelle::kColorBackground);

// Built on first use and shared by the tests from then on.
const quorelle::ParamRegistry& table() {
    static const quorelle::ParamRegistry registry(solenne::getParamDescriptors(), solenne::kNumParams);
    return registry;
}
// The plain value at a slider position, as a float because that is what the ports carry.
float plainOf(int32_t id, double normalized) {
    return static_cast<float>(quorelle::toPlain(table().at(id), normalized));
}

// Keeps the order of the calls. Resize requests are left out first, since they concern no port.
std::vector<UiCall> callsOn(const std::vector<UiCall>& calls, uint32_t port) {
    std::vector<UiCall> out;
    for (const UiCall& c : calls)
        if (c.kind != UiCall::kResize && c.port == port) out.push_back(c);
    return out;
}

/// The calls on one port are a single gesture that writes exactly `value`:
/// touch, the write, release. `all` is shown when they are not.
void expectOneGestureWriting(const std::vector<UiCall>& calls, float value, const std::string& all) {
    // Stops before the indexing below would leave the vector. It returns from this helper only;
    // the calling test goes on.
    ASSERT_EQ(calls.size(), 3u) << all;
    EXPECT_EQ(calls[0].kind, UiCall::kTouch);
    EXPECT_EQ(calls[1].kind, UiCall::kWrite);
    // Exact equality, so this suits values a float holds exactly, such as the switch's 1 and the
    // menu's 5.
    EXPECT_EQ(calls[1].value, value);
    EXPECT_EQ(calls[2].kind, UiCall::kRelease);
}

class EmbeddedUi : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, but TearDown still runs, with some of
    // the pointers null.
    void SetUp() override {
        ASSERT_TRUE(server.ok());
        std::string error;
        library = UiLibrary::open(SOLENNE_LV2_UI_LIBRARY, error);
        ASSERT_TRUE(library) << error;
        // 1250 high, so the editor at twice its size, 1776 by 1200, fits in height. Its right part
        // is cut off, which does no harm as the test at that scale reads the left edge.
        window = vsthost::HostWindow::create(error, 1300, 1250);
        ASSERT_TRUE(window) << error;
    }
    // The order matters: the UI closes while its parent window exists, and the library goes last
    // because the UI's code is in it.
    void TearDown() override {
        ui.reset();
        window.reset();
        library.reset();
    }

    /// Instantiates the UI in the window; false with a failure recorded.
    bool instantiate(HostOptions options = {}) {
        // Replaces a parent the caller may have set; a UI in another window has to be made without
        // this helper.
        options.parent = window->windowId();
        std::string error;
        // The new UI is made before the assignment destroys an old one. Tests that open several in
        // turn reset `ui` first, or the parent would briefly have two children.
        ui = UiInstance::create(*library, options, error);
        if (!ui) ADD_FAILURE() << error;
        return ui != nullptr;
    }
    // An X11 UI hands its window id over in the widget pointer, so the pointer's value is the id
    // and must not be dereferenced. Null becomes 0.
    xcb_window_t widget() const {
        return static_cast<xcb_window_t>(reinterpret_cast<uintptr_t>(ui->widget()));
    }
    /// The host's loop for `ms`: its window's events and the UI's idle() at about 30 Hz.
    void run(int ms) {
        // The loop body comes first, so even run(0) gives the UI one idle(). Time is checked after
        // a whole pass: with passes of 33 ms, run(70) makes three and takes about 99 ms.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        do {
            window->runFor(std::chrono::milliseconds(33));
            ui->idle();
        } while (std::chrono::steady_clock::now() < end);
    }
    // Asks before it waits and once more after the last pass, so a change that arrives just at the
    // deadline of 1.5 s still counts. Answers false on timeout and leaves the failure to the
    // caller.
    bool runUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= end) return false;
            run(33);
        }
        return true;
    }
    void drag(Pixel from, Pixel to) {
        window->movePointer(from.x, from.y);
        window->pressButton(1);
        run(70);
        // Four moves with idle() in between, so that the UI can see a drag and not a single jump.
        // Integer steps still end exactly on the target: from x 100 to 150 they go to 112, 125,
        // 137 and 150.
        for (int step = 1; step <= 4; ++step) {
            window->movePointer(from.x + (to.x - from.x) * step / 4, from.y + (to.y - from.y) * step / 4);
            run(70);
        }
        window->releaseButton(1);
        // Lets the release arrive, so that the gesture is complete when the caller reads the
        // calls.
        run(100);
    }
    // Takes a new picture of the host window at each call. The UI's window sits at the parent's
    // origin, so editor pixels can be used as they are.
    uint32_t pixelAt(Pixel p) { return window->capture().at(p.x, p.y); }

    // Declared first and so destroyed last, after the members below it.
    XServer server;
    std::unique_ptr<UiLibrary> library;
    std::unique_ptr<vsthost::HostWindow> window;
    std::unique_ptr<UiInstance> ui;
};

TEST_F(EmbeddedUi, TheLibraryOffersOneX11UiForSolenneOnlyWithIdleAndShowInterfaces) {
    EXPECT_STREQ(library->descriptor()->URI, "https://www.tamsk.audio/lv2/solenne#ui");
    EXPECT_EQ(library->descriptorCount(), 1u);
    HostOptions other;
    other.pluginUri = "https://www.tamsk.audio/lv2/another";
    other.parent = window->windowId();
    std::string error;
    // Refused because the plug-in URI is not Solenne's; the check after it makes sure that the
    // refusal leaves no window behind.
    EXPECT_FALSE(UiInstance::create(*library, other, error)) << "a UI for another plug-in's ports";
    EXPECT_TRUE(server.children(window->windowId()).empty());
    ASSERT_TRUE(instantiate());
    EXPECT_TRUE(ui->hasShowInterface());
}

TEST_F(EmbeddedUi, OpensAsTheParentsOnlyChildAtTheEditorsSizeTimesTheScaleAndSaysSo) {
    // A scaleFactor of 0 stands for a host that gives none. Then the desktop's Xft.dpi counts, 192
    // against the usual 96 giving 2. With both present the host's wins: 1.5 times 888 by 600 is
    // 1332 by 900.
    struct Case {
        const char* what;
        float scaleFactor;
        const char* resources;
        int width, height;
    };
    const Case cases[] = {
        {"no factor, no desktop setting", 0, "", kWidth, kHeight},
        {"the host's factor", 2, "", 2 * kWidth, 2 * kHeight},
        {"the desktop's Xft.dpi", 0, "Xft.dpi:\t192\n", 2 * kWidth, 2 * kHeight},
        {"the host's factor over the desktop's", 1.5f, "Xft.dpi:\t192\n", 1332, 900},
    };
    for (const Case& c : cases) {
        // Set before the UI is made, so that it finds the setting when it chooses its size.
        server.setResources(c.resources);
        HostOptions options;
        options.scaleFactor = c.scaleFactor;
        ASSERT_TRUE(instantiate(options)) << c.what;
        ASSERT_NE(widget(), 0u) << c.what;
        EXPECT_EQ(server.children(window->windowId()), std::vector<xcb_window_t>{widget()}) << c.what;
        const XServer::Geometry g = server.geometry(widget());
        EXPECT_EQ(g.width, c.width) << c.what;
        EXPECT_EQ(g.height, c.height) << c.what;
        const std::vector<uint32_t> hints = server.sizeHints(widget());
        // The size hints are 18 words by X convention: word 0 holds flags, with bits 4 and 5 for
        // minimum and maximum size, words 5 and 6 the minimum, 7 and 8 the maximum. Equal minimum
        // and maximum mean a fixed size.
        ASSERT_EQ(hints.size(), 18u) << c.what;
        EXPECT_TRUE((hints[0] & (1u << 4)) && (hints[0] & (1u << 5)))
            << c.what << ": minimum and maximum given";
        EXPECT_EQ(hints[5], static_cast<uint32_t>(c.width)) << c.what;
        EXPECT_EQ(hints[6], static_cast<uint32_t>(c.height)) << c.what;
        EXPECT_EQ(hints[7], static_cast<uint32_t>(c.width)) << c.what;
        EXPECT_EQ(hints[8], static_cast<uint32_t>(c.height)) << c.what;
        // The resize request is the one call expected from opening; a write here would change the
        // host's values before the user did anything.
        ASSERT_EQ(ui->calls().size(), 1u) << c.what << "\n" << ui->callText();
        EXPECT_EQ(ui->calls()[0].kind, UiCall::kResize);
        EXPECT_EQ(ui->calls()[0].width, c.width) << c.what;
        EXPECT_EQ(ui->calls()[0].height, c.height) << c.what;
        run(150);
        // The panel's border on its left edge, at every scale.
        EXPECT_EQ(pixelAt({0, c.height / 2}), kFrame) << c.what;
        // The next case expects its UI to be the only child, so this one has to be gone first. The
        // window's end is waited for, as the server may report it later.
        ui.reset();
        EXPECT_TRUE(lv2uitest::eventually([&] { return server.children(window->windowId()).empty(); }))
            << c.what << ": cleanup leaves nothing";
    }
}

// Drags in both directions over sliders of different units and checks the whole sequence of calls:
// touch first, release last, writes within the table's range between them.
TEST_F(EmbeddedUi, DraggingASliderWritesItsPlainValuesToItsPortBetweenTouchAndRelease) {
    struct Case {
        const char* what;
        Box slider;
        int32_t id;
        double from, to;
    };
    const Case cases[] = {
        {"PreDelay in ms", kPreDelaySlider, solenne::kPreDelay, 0.2, 0.6},
        {"ReverbTime in s", kReverbTimeSlider, solenne::kReverbTime, 0.3, 0.7},
        {"MasterMix in %", kMasterMixSlider, solenne::kMasterMix, 0.8, 0.3},
        {"Low Cut in Hz", kLowCutSlider, solenne::kLowCut, 0.2, 0.6},
        {"Width in %", kWidthSlider, solenne::kStereoWidth, 0.8, 0.3},
        {"Ducking in dB", kDuckingSlider, solenne::kDucking, 0.1, 0.5},
    };
    ASSERT_TRUE(instantiate());
    run(200);
    for (const Case& c : cases) {
        // Drops the resize request and the previous slider's calls, so that front() and back()
        // belong to this drag.
        ui->clearCalls();
        drag(along(c.slider, c.from), along(c.slider, c.to));
        const uint32_t port = lv2uitest::controlPort(c.id);
        const std::vector<UiCall> calls = ui->calls();
        ASSERT_GE(calls.size(), 3u) << c.what << "\n" << ui->callText();
        EXPECT_EQ(calls.front().kind, UiCall::kTouch) << c.what;
        EXPECT_EQ(calls.front().port, port) << c.what;
        EXPECT_EQ(calls.back().kind, UiCall::kRelease) << c.what;
        EXPECT_EQ(calls.back().port, port) << c.what;
        // From the second call to the last but one; the bound is written as i + 1 so that the
        // unsigned size is not subtracted from.
        for (size_t i = 1; i + 1 < calls.size(); ++i) {
            EXPECT_EQ(calls[i].kind, UiCall::kWrite) << c.what << "\n" << ui->callText();
            EXPECT_EQ(calls[i].port, port) << c.what;
            EXPECT_GE(calls[i].value, table().at(c.id).minValue) << c.what;
            EXPECT_LE(calls[i].value, table().at(c.id).maxValue) << c.what;
        }
        for (const UiCall& call : calls) EXPECT_FALSE(call.insideHostCall) << c.what;
        // The release is last, so the final write is the one before it.
        const float last = calls[calls.size() - 2].value;
        // The tolerance is what 2 % of the travel is worth at the target, so it adapts to each
        // parameter's range and curve. MasterMix dragged to 0.3 should end near 30, give or take
        // about 2.
        EXPECT_NEAR(last, plainOf(c.id, c.to), std::fabs(plainOf(c.id, c.to + 0.02) - plainOf(c.id, c.to)))
            << c.what;
    }
}

TEST_F(EmbeddedUi, LockedOutputLevelsWriteBothLevelPortsWithTheSameValue) {
    ASSERT_TRUE(instantiate());
    run(200);
    drag(up(kLevelL, 0.5), up(kLevelL, 0.8));
    // 12 and 13 are the ports of table rows 8 and 9, the left and right output levels. The drag
    // touches the left slider only; the lock carries the value to the right.
    const auto left = callsOn(ui->calls(), 12), right = callsOn(ui->calls(), 13);
    std::vector<float> leftWrites, rightWrites;
    for (const UiCall& c : left)
        if (c.kind == UiCall::kWrite) leftWrites.push_back(c.value);
    for (const UiCall& c : right)
        if (c.kind == UiCall::kWrite) rightWrites.push_back(c.value);
    ASSERT_FALSE(leftWrites.empty()) << ui->callText();
    // Same values in the same order, not just the same end.
    EXPECT_EQ(rightWrites, leftWrites) << ui->callText();
    // The partner's writes are complete gestures of their own.
    ASSERT_EQ(right.size(), 3 * rightWrites.size()) << ui->callText();
    // Steps over triples of touch, write and release: four writes on port 13 would make twelve
    // calls. The left port, in contrast, has one gesture around its writes.
    for (size_t i = 0; i < right.size(); i += 3) {
        EXPECT_EQ(right[i].kind, UiCall::kTouch);
        EXPECT_EQ(right[i + 2].kind, UiCall::kRelease);
    }
    EXPECT_NEAR(leftWrites.back(), plainOf(solenne::kOutputLevelL, 0.8), 1.0);
}

TEST_F(EmbeddedUi, AReportedValueMovesItsSliderOnTheNextRefreshAndIsNotSentBack) {
    ASSERT_TRUE(instantiate());
    run(200);
    // Checked first so that the change below proves something: the bar must cover the middle
    // before it can withdraw from it.
    ASSERT_EQ(pixelAt(along(kReverbTimeSlider, 0.5)), kAccent) << "the default, 9.7 s";
    ui->portEvent(7, 0.1f);  // ReverbTime at its bottom
    EXPECT_TRUE(runUntil([&] { return pixelAt(along(kReverbTimeSlider, 0.5)) == kSliderBack; }));
    ui->portEvent(9, 100.0f);  // MasterMix at its top
    // Read at 0.95, a little inside the end of the bar, to stay off the slider's edge.
    EXPECT_TRUE(runUntil([&] { return pixelAt(along(kMasterMixSlider, 0.95)) == kAccent; }));
    EXPECT_EQ(pixelAt(along(kPreDelaySlider, 0.5)), kSliderBack) << "others as they were";
    // Time for an echo to appear; without it the check below could pass just because the UI had
    // not sent anything yet.
    run(200);
    // Collected as text so that a failure names the calls. The resize from opening is expected and
    // left out.
    std::string sent;
    for (const UiCall& c : ui->calls())
        if (c.kind != UiCall::kResize) sent += lv2uitest::describe(c) + "\n";
    EXPECT_EQ(sent, "");
}

// The Freeze switch writes its port (19) as one gesture. With PreDelay Sync
// (port 21) not Off, the PreDelay slider shows the pre-delay in use that the
// plug-in's output (port 23) reports, greyed, and a drag on it writes
// nothing; Off, the slider shows and edits PreDelay again. The UI never
// writes the output.
TEST_F(EmbeddedUi, TheFreezeSwitchWritesItsPortAndASyncedPreDelayShowsTheTimeInUse) {
    ASSERT_TRUE(instantiate());
    run(200);
    const Pixel freeze = along(kFreezeSwitch, 0.5);
    window->click(freeze.x, freeze.y);
    // Waits for the complete gesture of touch, write and release, not just for its first call.
    EXPECT_TRUE(runUntil([&] { return callsOn(ui->calls(), 19).size() >= 3; })) << ui->callText();
    expectOneGestureWriting(callsOn(ui->calls(), 19), 1.0f, ui->callText());

    // The bar's colour while PreDelay follows the tempo; it also tells a synced bar from one with
    // the same length that the user set.
    const uint32_t following = rgbOf(quorelle::kColorAccentFollowing);
    ui->portEvent(4, 800.0f);                                         // the user's PreDelay
    ui->portEvent(21, 7.0f);                                          // 1/8
    // At 90 BPM a quarter note lasts 60000 / 90, about 667 ms, so an eighth is 1000 / 3, about 333
    // ms. The bar then ends between the two points read below, 0.3 and 0.5.
    ui->portEvent(solenne::lv2::kPreDelayInUsePort, 1000.0f / 3.0f);  // at 90 BPM
    EXPECT_TRUE(runUntil([&] { return pixelAt(along(kPreDelaySlider, 0.3)) == following; }));
    EXPECT_EQ(pixelAt(along(kPreDelaySlider, 0.5)), kSliderBack) << "not the user's 800 ms";
    ui->clearCalls();
    // A drag across nearly the whole slider: if it were taken, port 4 would show writes and the
    // bar would move from where it is.
    drag(along(kPreDelaySlider, 0.2), along(kPreDelaySlider, 0.9));
    EXPECT_TRUE(callsOn(ui->calls(), 4).empty()) << ui->callText();
    EXPECT_EQ(pixelAt(along(kPreDelaySlider, 0.3)), following);
    ui->portEvent(solenne::lv2::kPreDelayInUsePort, 500.0f);  // the tempo changed
    // 0.45 tells the two times apart: 500 ms reaches it and 333 ms does not.
    EXPECT_TRUE(runUntil([&] { return pixelAt(along(kPreDelaySlider, 0.45)) == following; }));

    // Sync off again. The 800 ms sent to port 4 at the start must have been kept while the slider
    // showed another time, as nothing sends them again.
    ui->portEvent(21, 0.0f);
    EXPECT_TRUE(runUntil([&] { return pixelAt(along(kPreDelaySlider, 0.75)) == kAccent; })) << "800 ms again";
    drag(along(kPreDelaySlider, 0.5), along(kPreDelaySlider, 0.2));
    const auto edited = callsOn(ui->calls(), 4);
    // At least touch, one write and release, which also makes the index of the last write below
    // valid.
    ASSERT_GE(edited.size(), 3u) << ui->callText();
    EXPECT_NEAR(edited[edited.size() - 2].value, 200.0f, 20.0f);
    EXPECT_TRUE(callsOn(ui->calls(), solenne::lv2::kPreDelayInUsePort).empty()) << ui->callText();
}

// The plug-in's DSP side in the same host, which writes control values to
// the ports as a host does when it loads one of its presets, without telling
// the UI by port events (as Qtractor 0.9 does), and hands the UI what the
// plug-in's notification port says, as atom:eventTransfer events.
class DspSide {
public:
    // On failure it sets `error` and returns with `handle_` null, which operator bool reports. The
    // destructor then undoes just the steps that were done. The map is borrowed and has to outlive
    // this object.
    DspSide(LV2_URID_Map* map, std::string& error) : map_(map) {
        // RTLD_LOCAL keeps this library's symbols from being used to resolve those of libraries
        // loaded later.
        library_ = dlopen(SOLENNE_LV2_DSP_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!library_) {
            error = dlerror();
            return;
        }
        auto entry = reinterpret_cast<LV2_Descriptor_Function>(dlsym(library_, "lv2_descriptor"));
        descriptor_ = entry ? entry(0) : nullptr;
        if (!descriptor_) {
            error = "no lv2_descriptor";
            return;
        }
        // The map is the UI instance's own, so a URID in a notification means the same to the
        // plug-in and to the UI.
        const LV2_Feature mapFeature{LV2_URID__map, map_};
        const LV2_Feature* features[] = {&mapFeature, nullptr};
        // The slash is needed: LV2 gives the bundle path with its trailing separator.
        handle_ = descriptor_->instantiate(descriptor_, 48000, SOLENNE_LV2_BUNDLE "/", features);
        if (!handle_) {
            error = "instantiate refused";
            return;
        }
        for (int32_t i = 0; i < solenne::kNumParams; ++i) {
            // Filled before the port is connected, so the plug-in finds the defaults from its
            // first block on.
            controls[static_cast<size_t>(i)] = static_cast<float>(table().at(i).defaultValue);
            descriptor_->connect_port(handle_, lv2uitest::controlPort(i), &controls[static_cast<size_t>(i)]);
        }
        // Two inputs and two outputs with separate buffers. They start as zeros, since only the
        // control values matter here.
        for (uint32_t port = 0; port < 4; ++port)
            descriptor_->connect_port(handle_, port, audio_[port].data());
        descriptor_->connect_port(handle_, 14, notify_);
        if (descriptor_->activate) descriptor_->activate(handle_);
    }
    // Deactivate, cleanup, then dlclose: the first two run code from the library, so it has to be
    // unloaded last.
    ~DspSide() {
        if (handle_) {
            if (descriptor_->deactivate) descriptor_->deactivate(handle_);
            descriptor_->cleanup(handle_);
        }
        if (library_) dlclose(library_);
    }
    explicit operator bool() const { return handle_ != nullptr; }

    /// One block; each event of the notification port goes to `ui` as the
    /// host forwards it. Answers how many there were.
    int block(UiInstance& ui) {
        auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(notify_);
        sequence->atom.type = 0;
        // An output port's atom must state its room before each run, and the plug-in overwrites
        // that with what it wrote. Here it is 1024 minus the 8 byte header, 1016; without the
        // reset the next block would see the last block's size as its room.
        sequence->atom.size = sizeof notify_ - sizeof(LV2_Atom);
        descriptor_->run(handle_, kFrames);
        const LV2_URID transfer = map_->map(map_->handle, LV2_ATOM__eventTransfer);
        int count = 0;
        LV2_ATOM_SEQUENCE_FOREACH(sequence, event) {
            // The size covers the atom's header as well as its body: a body of 40 bytes is passed
            // as 48. The pointer leads into `notify_`, so the event is valid until the next block.
            ui.portEvent(14, static_cast<uint32_t>(sizeof(LV2_Atom)) + event->body.size, transfer,
                         &event->body);
            ++count;
        }
        return count;
    }

    // Writing here sets the port with no event to the UI. The plug-in holds pointers into this
    // array, so the object must stay where it is.
    std::array<float, solenne::kNumParams> controls{};

private:
    static constexpr uint32_t kFrames = 256;
    LV2_URID_Map* map_;
    void* library_ = nullptr;
    const LV2_Descriptor* descriptor_ = nullptr;
    LV2_Handle handle_ = nullptr;
    std::array<std::array<float, kFrames>, 4> audio_{};
    // Atom sequences need 64-bit alignment, which a plain byte array does not have by itself.
    alignas(8) uint8_t notify_[1024] = {};
};

TEST_F(EmbeddedUi, ValuesTheHostSetsWithoutPortEventsReachTheEditorThroughTheNotifications) {
    ASSERT_TRUE(instantiate());
    std::string error;
    // Made after the UI, whose map it borrows, and destroyed at the end of the test, before
    // TearDown closes the UI.
    DspSide dsp(ui->uridMap(), error);
    ASSERT_TRUE(dsp) << error;
    run(200);
    EXPECT_EQ(dsp.block(*ui), 1) << "the first block tells every value";
    EXPECT_EQ(dsp.block(*ui), 0) << "nothing when nothing changed";
    ASSERT_EQ(pixelAt(along(kReverbTimeSlider, 0.5)), kAccent) << "the default, 9.7 s";
    ASSERT_EQ(pixelAt(along(kMasterMixSlider, 0.5)), kAccent) << "the default, 60 %";

    // "[FP] Slap-Back" as a host loads it: straight into the ports.
    dsp.controls[solenne::kPreDelay] = 120.0f;
    dsp.controls[solenne::kReverbTime] = 0.6f;
    dsp.controls[solenne::kMasterMix] = 35.0f;
    // Three changed values make one event, and the following block none, so the plug-in reports
    // changes and not its state at each block.
    EXPECT_EQ(dsp.block(*ui), 1);
    EXPECT_EQ(dsp.block(*ui), 0);
    EXPECT_TRUE(runUntil([&] { return pixelAt(along(kReverbTimeSlider, 0.5)) == kSliderBack; }))
        << "ReverbTime shows 0.6 s";
    EXPECT_EQ(pixelAt(along(kMasterMixSlider, 0.5)), kSliderBack) << "MasterMix shows 35 %";
    // With the line above this brackets the value: the bar covers 0.3 but not 0.5, which fits 35
    // %.
    EXPECT_EQ(pixelAt(along(kMasterMixSlider, 0.3)), kAccent) << "MasterMix shows 35 %";
    EXPECT_EQ(pixelAt(along(kPreDelaySlider, 0.1)), kAccent) << "PreDelay shows 120 ms";
    std::string sent;
    for (const UiCall& c : ui->calls())
        if (c.kind != UiCall::kResize) sent += lv2uitest::describe(c) + "\n";
    EXPECT_EQ(sent, "") << "nothing is sent back to the host";
}

TEST_F(EmbeddedUi, ANotificationLeavesTheSliderTheUserIsDraggingAlone) {
    ASSERT_TRUE(instantiate());
    std::string error;
    DspSide dsp(ui->uridMap(), error);
    ASSERT_TRUE(dsp) << error;
    run(200);
    // Uses up the first block's report of the values, so that the one below can only stem from the
    // changes made during the drag.
    dsp.block(*ui);
    // The user holds MasterMix at 20 % ...
    window->movePointer(along(kMasterMixSlider, 0.6).x, along(kMasterMixSlider, 0.6).y);
    window->pressButton(1);
    run(70);
    window->movePointer(along(kMasterMixSlider, 0.2).x, along(kMasterMixSlider, 0.2).y);
    run(150);
    // ... while the host puts its own value into the port and the plug-in tells it.
    dsp.controls[solenne::kMasterMix] = 100.0f;
    dsp.controls[solenne::kReverbTime] = 0.1f;
    EXPECT_EQ(dsp.block(*ui), 1);
    // A fixed wait, because the slider must not change: waiting for a condition would end before a
    // late change could show.
    run(300);
    EXPECT_EQ(pixelAt(along(kMasterMixSlider, 0.5)), kSliderBack)
        << "the dragged slider stays where the user holds it";
    EXPECT_EQ(pixelAt(along(kReverbTimeSlider, 0.5)), kSliderBack) << "the other values follow";
    window->releaseButton(1);
    run(100);
    const auto writes = callsOn(ui->calls(), 9);
    ASSERT_FALSE(writes.empty()) << ui->callText();
    EXPECT_EQ(writes.front().kind, UiCall::kTouch);
    EXPECT_EQ(writes.back().kind, UiCall::kRelease);
    // The last write before the release is still the user's value, so the host's 100 did not get
    // into the gesture.
    EXPECT_NEAR(writes[writes.size() - 2].value, 20.0f, 2.0f) << ui->callText();
}

// Pop-up menus live on idle() alone: opened by a click, moved by keys, chosen
// with Return, the choice written as the list entry's index.
TEST_F(EmbeddedUi, TheRoomMenuPopsUpAndItsChoiceIsWrittenAsAnIndex) {
    ASSERT_TRUE(instantiate());
    run(200);
    const VSTGUI::CRect menu = quorelle::toPixelRect(kRoomMenu.x, kRoomMenu.y, kRoomMenu.w, kRoomMenu.h);
    window->click(static_cast<int>((menu.left + menu.right) / 2),
                  static_cast<int>((menu.top + menu.bottom) / 2));
    // The touch comes when the menu opens, before anything is chosen. The keys have to wait for
    // it, or they would arrive before there is a menu.
    ASSERT_TRUE(runUntil([&] { return !callsOn(ui->calls(), 10).empty(); })) << "the menu's gesture begins";
    run(200);
    for (int i = 0; i < 4; ++i) window->tapKey(0xff52);  // Up, from Large Cathedral (9) to Small Hall (5)
    window->tapKey(0xff0d);                              // Return
    // By now the touch has been counted already; the write and the release follow the choice.
    ASSERT_TRUE(runUntil([&] { return callsOn(ui->calls(), 10).size() >= 3; })) << ui->callText();
    expectOneGestureWriting(callsOn(ui->calls(), 10), 5.0f, ui->callText());
}

// Hosts forward the keys they get while the UI has the focus with XSendEvent:
// the event type then carries the sent-event flag.
TEST_F(EmbeddedUi, KeysAHostForwardsAsSentEventsTypeIntoTheValueText) {
    ASSERT_TRUE(instantiate());
    run(200);
    const VSTGUI::CRect value =
        quorelle::toPixelRect(kReverbTimeValue.x, kReverbTimeValue.y, kReverbTimeValue.w, kReverbTimeValue.h);
    window->click(static_cast<int>((value.left + value.right) / 2),
                  static_cast<int>((value.top + value.bottom) / 2));
    run(200);
    ui->clearCalls();
    // The keys go to the UI's own window. The result is 2 only if BackSpace clears the whole text:
    // taking just the last character from a text like 9.7 would leave 9.2 after typing.
    for (uint32_t keysym : {0xff08u, 0x32u, 0xff0du})
        server.sendKey(widget(), keysym);  // BackSpace, "2", Return
    ASSERT_TRUE(runUntil([&] { return !callsOn(ui->calls(), 7).empty(); }));
    const auto calls = callsOn(ui->calls(), 7);
    ASSERT_EQ(calls.size(), 3u) << ui->callText();
    EXPECT_EQ(calls[0].kind, UiCall::kTouch);
    EXPECT_EQ(calls[1].kind, UiCall::kWrite);
    EXPECT_FLOAT_EQ(calls[1].value, 2.0f);
    EXPECT_EQ(calls[2].kind, UiCall::kRelease);
}

// A host may make the parent larger later, or the UI's window too: the
// editor stays whole, and where the window grew it shows the panel's colour.
TEST_F(EmbeddedUi, AParentOrWindowMadeLargerLaterLeavesTheEditorWholeAndTheRestInThePanelsColour) {
    ASSERT_TRUE(instantiate());
    run(200);
    // The host window no longer has the size it was made with: read from the server.
    const xcb_window_t parent = window->windowId();
    // The parent grows but the UI is not told; its window has to keep its own size.
    server.resize(parent, 1500, 1400);
    run(200);
    const XServer::Geometry g = server.geometry(widget());
    EXPECT_EQ(g.width, kWidth);
    EXPECT_EQ(g.height, kHeight);
    EXPECT_EQ(server.pixel(parent, 0, 300), kFrame);
    const Pixel bar = along(kReverbTimeSlider, 0.5);
    EXPECT_EQ(server.pixel(parent, bar.x, bar.y), kAccent);

    // Now the UI's window itself grows, to 1157 by 800. The points read below, (1057, 300) and
    // (300, 700), lie outside the 888 by 600 editor but inside the new window.
    server.resize(widget(), kWidth + 269, kHeight + 200);
    run(300);
    EXPECT_EQ(server.pixel(widget(), kWidth + 169, 300), kBackground) << "right of the editor";
    EXPECT_EQ(server.pixel(widget(), 300, kHeight + 100), kBackground) << "below it";
    EXPECT_EQ(server.pixel(widget(), 0, 300), kFrame) << "the editor itself";
    EXPECT_EQ(server.pixel(widget(), along(kReverbTimeSlider, 0.5).x, along(kReverbTimeSlider, 0.5).y),
              kAccent);
}

TEST_F(EmbeddedUi, OpeningAndClosingTwiceWorksAndAGestureCutShortSendsNothingFromInsideCleanup) {
    // The second round shows that closing leaves the library fit to open another UI, with the
    // defaults back although the first round dragged ReverbTime.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(instantiate()) << "round " << round;
        run(200);
        EXPECT_EQ(pixelAt(along(kReverbTimeSlider, 0.15)), kAccent) << "round " << round;
        ui->clearCalls();
        drag(along(kReverbTimeSlider, 0.2), along(kReverbTimeSlider, 0.4));
        EXPECT_FALSE(callsOn(ui->calls(), 7).empty()) << "round " << round;

        // The host closes the UI in the middle of a drag.
        const Pixel press = along(kPreDelaySlider, 0.3);
        window->movePointer(press.x, press.y);
        window->pressButton(1);
        run(100);
        window->movePointer(press.x + 40, press.y);
        run(100);
        // Closes the UI with the button still down. The UiInstance object remains, so the calls it
        // recorded can be read afterwards; the button is released when no UI is there to see it.
        ui->cleanup();
        window->releaseButton(1);
        for (const UiCall& c : ui->calls()) EXPECT_FALSE(c.insideHostCall) << lv2uitest::describe(c);
        EXPECT_TRUE(lv2uitest::eventually([&] { return server.children(window->windowId()).empty(); }))
            << "round " << round;
        // Removes the closed instance before the next round makes its own.
        ui.reset();
    }
}

}  // namespace

// A session with Solenne on two tracks has two UIs of the one library, which
// share its run loop: the one left open keeps working when the other goes.
TEST_F(EmbeddedUi, TwoUisOfOneLibraryEachWorkAndTheSecondOutlivesTheFirst) {
    std::string error;
    // Narrower than the editor's 888 pixels, but wider than the 631 of the face that holds the
    // sliders used here.
    auto secondWindow = vsthost::HostWindow::create(error, 700, 650);
    ASSERT_TRUE(secondWindow) << error;
    ASSERT_TRUE(instantiate());
    HostOptions options;
    options.parent = secondWindow->windowId();
    // A local declared after its window, so it is destroyed before the window, and both go before
    // TearDown unloads the library.
    auto second = UiInstance::create(*library, options, error);
    ASSERT_TRUE(second) << error;
    // Like run(), but for two windows: 16 ms for each keeps the idle() calls near 30 Hz. `ui` is
    // skipped once it has been reset, so the same loop serves both halves of the test.
    const auto runBoth = [&](int ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        do {
            window->runFor(std::chrono::milliseconds(16));
            secondWindow->runFor(std::chrono::milliseconds(16));
            if (ui) ui->idle();
            second->idle();
        } while (std::chrono::steady_clock::now() < end);
    };
    runBoth(200);
    ui->portEvent(7, 0.1f);
    runBoth(300);
    EXPECT_EQ(pixelAt(along(kReverbTimeSlider, 0.5)), kSliderBack) << "the first follows its own port";
    const Pixel bar = along(kReverbTimeSlider, 0.5);
    // The same point in both windows, one changed and one not: the two share a library but no
    // values.
    EXPECT_EQ(secondWindow->capture().at(bar.x, bar.y), kAccent) << "the second keeps its value";

    ui.reset();
    second->portEvent(9, 100.0f);  // MasterMix at its top
    const Pixel top = along(kMasterMixSlider, 0.95);
    // The condition runs the loop itself, since the second UI redraws only from its idle().
    EXPECT_TRUE(lv2uitest::eventually([&] {
        runBoth(50);
        return secondWindow->capture().at(top.x, top.y) == kAccent;
    })) << "the second refreshes after the first is gone";
    second->clearCalls();
    // Done by hand because drag() acts on the fixture's window and its run() does not idle this
    // UI.
    const Pixel from = along(kPreDelaySlider, 0.2), to = along(kPreDelaySlider, 0.5);
    secondWindow->movePointer(from.x, from.y);
    secondWindow->pressButton(1);
    runBoth(100);
    secondWindow->movePointer(to.x, to.y);
    runBoth(100);
    secondWindow->releaseButton(1);
    runBoth(150);
    EXPECT_FALSE(callsOn(second->calls(), 4).empty()) << "and takes a drag";
}

// Hosts that cannot embed (jalv -s) show the UI through ui:showInterface and
// keep calling idle(); closing the window is the user's, hiding it the host's.
TEST(ShownUi, AppearsOnShowInAWindowOfItsOwnAndGoesOnHideOrWhenTheUserClosesIt) {
    XServer server;
    ASSERT_TRUE(server.ok());
    std::string error;
    auto library = UiLibrary::open(SOLENNE_LV2_UI_LIBRARY, error);
    ASSERT_TRUE(library) << error;
    // Other windows may be on the root already, so the count is compared with this one and not
    // with zero.
    const size_t before = server.children(server.root()).size();
    auto ui = UiInstance::create(*library, HostOptions{}, error);
    ASSERT_TRUE(ui) << error;
    EXPECT_EQ(ui->widget(), nullptr);
    ui->run(100);
    EXPECT_EQ(server.children(server.root()).size(), before) << "no window before show()";
    ASSERT_TRUE(ui->hasShowInterface());

    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(ui->show(), 0);
        ui->run(200);
        const auto windows = server.topLevelsNamed("Solenne");
        ASSERT_EQ(windows.size(), 1u) << "round " << round;
        const XServer::Geometry g = server.geometry(windows[0]);
        EXPECT_EQ(g.width, kWidth);
        EXPECT_EQ(g.height, kHeight);
        // The window found by its title is a frame; the editor is a child in it, and pixels are
        // read from that child.
        const auto inside = server.children(windows[0]);
        ASSERT_EQ(inside.size(), 1u) << "the editor's window";
        EXPECT_EQ(server.pixel(inside[0], 0, 300), kFrame);
        const std::vector<uint32_t> hints = server.sizeHints(windows[0]);
        ASSERT_EQ(hints.size(), 18u);
        // Minimum and maximum width are both 888, so the user cannot widen the window.
        EXPECT_EQ(hints[5], static_cast<uint32_t>(kWidth));
        EXPECT_EQ(hints[7], static_cast<uint32_t>(kWidth));
        EXPECT_EQ(ui->idle(), 0) << "round " << round << ": open, also when shown again";

        if (round == 0) {
            // The user closes the window: idle() says so, and the host hides the UI.
            server.sendDeleteWindow(windows[0]);
            bool closed = false;
            // The close message takes time to arrive, so idle() gets up to 30 tries, with a sync
            // between them. A result other than 0 means closed.
            for (int i = 0; i < 30 && !closed; ++i) {
                closed = ui->idle() != 0;
                server.sync();
            }
            EXPECT_TRUE(closed);
        }
        // Called in both rounds: after the user closed the window, the host still has to hide the
        // UI before it shows it again.
        ASSERT_EQ(ui->hide(), 0);
        EXPECT_TRUE(lv2uitest::eventually([&] { return server.topLevelsNamed("Solenne").empty(); }))
            << "round " << round;
    }
    for (const UiCall& c : ui->calls())
        EXPECT_NE(c.kind, UiCall::kResize) << "nothing to resize without a parent";
}
