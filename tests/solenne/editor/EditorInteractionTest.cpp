// The editor as musicians work it, in a host window with real input and
// pixels read back: the pad's puck follows its two parameters from every
// source and a click on it gives the values it shows; the Lock box is
// legible in the palette's colours; Shift and the wheel adjust finely;
// double-click and Ctrl-click return to the default; values can be typed;
// the controls without a value text show a readout while they are dragged;
// the column's switch and menu edit theirs; a synced PreDelay shows the time
// in use and takes no edits.

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "EditorFixture.h"
#include "framework_editor/EditorPalette.h"
#include "host/HostCalls.h"
#include "pluginterfaces/gui/iplugview.h"

using namespace Steinberg;
using editortest::Pixel;
using editortest::rgb;
using Steinberg::Vst::ParamID;
using VSTGUI::CRect;
using vsthost::HostCall;

using editortest::Box;
using namespace editortest::face;

namespace {

// The ids the fixture's helpers filter recorded edits by and read values with, so they must equal
// the ids the controller gives its parameters. No gesture edits kPreDelayInUse: the tests set it
// on the controller, in the place of the processor's report.
constexpr ParamID kPreDelay = 0, kReverbTime = 3, kMasterMix = 5, kRoomSize = 6, kLevelLeft = 8, kLowCut = 10,
                  kHighCut = 11, kWidth = 12, kModulation = 13, kFreeze = 14, kDucking = 15,
                  kPreDelaySync = 16, kPreDelayInUse = 17;
// A list parameter set by its normalized value: 9 / 13.0 picks index 9 where the last index is 13.
constexpr ParamID kProgramId = 0x7fff0000;

// X11 keysyms. The window's key calls take them as they are; plugViewKey translates the editing
// keys to virtual key codes for the route through IPlugView.
constexpr uint32_t kShiftKey = 0xffe1, kControlKey = 0xffe3, kReturnKey = 0xff0d, kKeypadEnter = 0xff8d,
                   kEscapeKey = 0xff1b, kBackSpaceKey = 0xff08, kDeleteKey = 0xffff, kHomeKey = 0xff50,
                   kEndKey = 0xff57;

// Alpha is dropped, so the result compares directly with the 0xRRGGBB values read from a captured
// image.
uint32_t rgbOf(const VSTGUI::CColor& c) { return rgb(c.red, c.green, c.blue); }
// Compares channel by channel, both ends included: with a tolerance of 24, a channel of 200
// matches 176 to 224. It serves text and marks, whose antialiased edges blend with what is behind
// them; flat fills are compared exactly instead.
bool near(uint32_t pixel, const VSTGUI::CColor& c, int tolerance) {
    return std::abs(static_cast<int>((pixel >> 16) & 0xff) - c.red) <= tolerance &&
           std::abs(static_cast<int>((pixel >> 8) & 0xff) - c.green) <= tolerance &&
           std::abs(static_cast<int>(pixel & 0xff) - c.blue) <= tolerance;
}

// The edges can fall between pixels, so code that walks the result rounds them to whole pixels
// first.
CRect rectOf(const Box& b) { return quorelle::toPixelRect(b.x, b.y, b.w, b.h); }
uint32_t pixel(const vsthost::WindowImage& image, Pixel p) { return image.at(p.x, p.y); }
// The fraction may lie outside 0 to 1: at(slider, 1.2) is a fifth of the slider's width past its
// right end, which is how a drag leaves a control.
Pixel at(const Box& b, double fraction) { return editortest::along(b.x, b.y, b.w, b.h, fraction); }
Pixel centre(const Box& b) { return editortest::centreOf(b.x, b.y, b.w, b.h); }
// The vertical counterpart of at(), for sliders that fill upwards. Pixel rows count downwards, so
// the fraction is taken off the bottom edge: 0.7 lies three tenths of the height below the top.
Pixel up(const Box& b, double fraction) {
    const CRect r = rectOf(b);
    return {static_cast<int>((r.left + r.right) / 2),
            static_cast<int>(r.bottom - (r.bottom - r.top) * fraction)};
}

// Pixels of `image` inside `r` (whole pixels only) for which `match` holds.
int countPixels(const vsthost::WindowImage& image, const CRect& r,
                const std::function<bool(uint32_t)>& match) {
    int n = 0;
    // The first row is rounded up and the end rounded down and left out, so pixels the rectangle
    // covers only in part do not count. A rectangle from 10.4 to 20.6 gives pixels 11 to 19.
    for (int y = static_cast<int>(std::ceil(r.top)); y < static_cast<int>(std::floor(r.bottom)); ++y)
        for (int x = static_cast<int>(std::ceil(r.left)); x < static_cast<int>(std::floor(r.right)); ++x)
            if (match(image.at(x, y))) ++n;
    return n;
}

// Holds either a pixel position with fractions or a pair of normalized values, across first and up
// second; puckPlace turns the second kind into the first.
struct Spot {
    double x, y;
};

// The pad's whole pixels inset by half the puck: where the puck's centre goes
// for values 0 to 1.
CRect padValueArea() {
    const CRect pad = rectOf(kPad);
    CRect area(std::ceil(pad.left), std::ceil(pad.top), std::floor(pad.right), std::floor(pad.bottom));
    // Four pixels is half the puck's width. The bounds checked in
    // ClickingThePuckGivesTheValuesItShows use the same number, so a puck of another size needs
    // both changed.
    area.inset(4, 4);
    return area;
}
Spot puckPlace(double x, double y) {
    const CRect a = padValueArea();
    // The vertical value is subtracted from the bottom edge because pixel rows count downwards:
    // values (0, 1) give the area's top-left corner.
    return {a.left + a.getWidth() * x, a.bottom - a.getHeight() * y};
}

// The tests share one pattern. They set a start value, clear the host's record, act with pointer
// or keys, wait until the expected calls have arrived, then run the loop a little longer so that a
// surplus call would show. A complete edit is a begin, one or more performs and an end, so three
// calls are the least that one gesture leaves.
class SolenneEditorInteraction : public editortest::EditorTest {
protected:
    std::vector<HostCall> callsFor(ParamID id) const {
        std::vector<HostCall> out;
        // Restart requests are notices to the host and not part of an edit. Counting them would
        // upset the tests that expect exactly three calls per edit.
        for (const HostCall& c : host.calls())
            if (c.id == id && c.kind != HostCall::kRestartComponent) out.push_back(c);
        return out;
    }
    // Values stay in the order the host received them, so front() is what the press gave and
    // back() is where the gesture ended.
    std::vector<double> performedValues(ParamID id) const {
        std::vector<double> out;
        for (const HostCall& c : callsFor(id))
            if (c.kind == HostCall::kPerformEdit) out.push_back(c.value);
        return out;
    }
    // Reads the controller's own value, not the host's record. The two are separate witnesses, and
    // several tests check that they agree.
    double value(ParamID id) const { return controller->controller()->getParamNormalized(id); }
    /// Sets a value as a host's automation does, and lets the editor catch up.
    void automate(ParamID id, double v) {
        controller->controller()->setParamNormalized(id, v);
        // At a dozen refresh periods to the second, 250 ms covers about three of them, enough for
        // the view to pick up the value and redraw.
        run(250);
    }
    double defaultOf(ParamID id) const {
        // Parameters are listed by index, and the index need not equal the id, so each one's info
        // is searched for the id.
        for (int32 i = 0; i < controller->controller()->getParameterCount(); ++i) {
            Vst::ParameterInfo info{};
            if (controller->controller()->getParameterInfo(i, info) == kResultOk && info.id == id)
                return info.defaultNormalizedValue;
        }
        ADD_FAILURE() << "no parameter " << id;
        // ADD_FAILURE does not leave the function, so a value must be returned; -1 lies outside
        // the normalized range and cannot pass for a real default.
        return -1;
    }

    /// The centre of the puck as drawn: the middle of its pixels (its fill and frame).
    std::optional<Spot> puckCentre() {
        const vsthost::WindowImage image = capture();
        const CRect pad = rectOf(kPad);
        // The bounds start inside out, so the first matching pixel sets all four. If none matches,
        // right stays at -1, which is the sign tested below for a missing puck.
        int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
        // Both ends are included and the pad's edges truncated, so rows and columns the pad covers
        // only in part are searched too.
        for (int y = static_cast<int>(pad.top); y <= static_cast<int>(pad.bottom); ++y) {
            for (int x = static_cast<int>(pad.left); x <= static_cast<int>(pad.right); ++x) {
                const uint32_t p = image.at(x, y);
                // The box around all matches is taken for the puck. Nothing else in the pad may
                // therefore be drawn in exactly the puck's colour or pure white while it is
                // measured, or the centre would shift.
                if (p != rgbOf(quorelle::kColorPuck) && p != 0xffffff) continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        if (right < 0) return std::nullopt;
        // The 1 moves from the last pixel's index to its far edge. Pixels 10 to 17 give (10 + 17 +
        // 1) / 2 = 14, the line between pixels 13 and 14, which is the true middle of eight
        // pixels.
        return Spot{(left + right + 1) / 2.0, (top + bottom + 1) / 2.0};
    }
    /// Runs until the puck is drawn within a pixel of where the values put it.
    bool puckShows(double x, double y) {
        const Spot want = puckPlace(x, y);
        // Each round captures the window afresh. A round in which no puck is found counts as not
        // yet shown, so the wait goes on until runUntil gives up.
        return runUntil([&] {
            const auto c = puckCentre();
            return c && std::fabs(c->x - want.x) <= 1.0 && std::fabs(c->y - want.y) <= 1.0;
        });
    }
    std::string puckReport(double x, double y) {
        // Measures again instead of reusing what puckShows saw, so the message gives the puck's
        // place after the wait has run out.
        const auto c = puckCentre();
        const Spot want = puckPlace(x, y);
        return "puck " + (c ? std::to_string(c->x) + "," + std::to_string(c->y) : std::string("missing")) +
               ", wanted " + std::to_string(want.x) + "," + std::to_string(want.y);
    }
};

TEST_F(SolenneEditorInteraction, ThePuckFollowsItsParametersFromEverySource) {
    ASSERT_TRUE(openEditor());
    // The pad drives MasterMix (across) and ReverbTime (up).
    struct Case {
        const char* what;
        std::function<void()> act;
    };
    // Gives back a function to be run later. It captures x and y by value, since the parameters of
    // this call are gone by the time the case acts.
    auto automation = [this](double x, double y) {
        return [this, x, y] {
            controller->controller()->setParamNormalized(kMasterMix, x);
            controller->controller()->setParamNormalized(kReverbTime, y);
        };
    };
    // The cases run in this order in one editor, each starting from the values the last one left.
    // The corners come in diagonal pairs, so within a pair both axes have to move.
    const Case cases[] = {
        {"automation, bottom-left corner", automation(0, 0)},
        {"automation, top-right corner", automation(1, 1)},
        {"automation, top-left corner", automation(0, 1)},
        {"automation, bottom-right corner", automation(1, 0)},
        {"automation, middle", automation(0.5, 0.5)},
        {"automation, off-centre", automation(0.25, 0.8)},
        {"dragging both sliders past their ends",
         [this] {
             // The pointer goes a fifth of the slider's length beyond the right end here and
             // beyond the left end in the next drag, so the button is let go outside the slider.
             drag(at(kMasterMixSlider, 0.5), at(kMasterMixSlider, 1.2));
             drag(at(kReverbTimeSlider, 0.5), at(kReverbTimeSlider, -0.2));
         }},
        {"a program change (Slap-Back)",
         [this] { controller->controller()->setParamNormalized(kProgramId, 9 / 13.0); }},
        {"dragging the ReverbTime slider",
         [this] { drag(at(kReverbTimeSlider, 0.2), at(kReverbTimeSlider, 0.7)); }},
    };
    for (const Case& c : cases) {
        c.act();
        // The values are read back from the controller because a drag or a program sets values the
        // case does not state. The puck is held against whatever the parameters now are.
        const double x = value(kMasterMix), y = value(kReverbTime);
        EXPECT_TRUE(puckShows(x, y)) << c.what << ": " << puckReport(x, y);
    }
    // Reading the values back would also pass if a drag changed nothing, as the puck would still
    // agree with the old values. This check shows that the last drag took effect.
    EXPECT_NEAR(value(kReverbTime), 0.7, 0.01) << "the last case moved the puck's vertical value";
}

TEST_F(SolenneEditorInteraction, ClickingThePuckGivesTheValuesItShows) {
    ASSERT_TRUE(openEditor());
    // The puck's centre lies on a pixel edge; a click lands on the centre of
    // a pixel next to it, and the puck's drawing rounds to whole pixels.
    const double xTolerance = 1.0 / padValueArea().getWidth(), yTolerance = 1.0 / padValueArea().getHeight();
    // In each pair x goes to MasterMix and y to ReverbTime. The four corners are where the puck
    // touches the pad's edges and where clamping errors would show.
    const Spot values[] = {{0, 0}, {1, 1}, {0, 1}, {1, 0}, {0.5, 0.5}, {0.3, 0.7}};
    for (const Spot& v : values) {
        automate(kMasterMix, v.x);
        automate(kReverbTime, v.y);
        ASSERT_TRUE(puckShows(v.x, v.y)) << v.x << "," << v.y << ": " << puckReport(v.x, v.y);
        // The assertion above has just found the puck, which is what allows the optional to be
        // read without a test of its own.
        const Spot c = *puckCentre();
        // The whole puck lies inside the pad, at the corners too.
        const CRect pad = rectOf(kPad);
        // The 4 is half the puck, as in padValueArea: centre minus 4 is the puck's left edge,
        // which may reach the pad's first whole pixel but not pass it.
        EXPECT_GE(c.x - 4, std::ceil(pad.left)) << v.x << "," << v.y;
        EXPECT_LE(c.x + 4, std::floor(pad.right)) << v.x << "," << v.y;
        EXPECT_GE(c.y - 4, std::ceil(pad.top)) << v.x << "," << v.y;
        EXPECT_LE(c.y + 4, std::floor(pad.bottom)) << v.x << "," << v.y;

        // Cleared only after the automation and the wait, so that the record holds nothing but the
        // click.
        host.clear();
        window->click(static_cast<int>(c.x), static_cast<int>(c.y));
        // Three calls for ReverbTime are its begin, perform and end. The wait names one axis only;
        // the assertions below check that each axis received exactly one value.
        ASSERT_TRUE(runUntil([&] { return callsFor(kReverbTime).size() >= 3; })) << calls();
        const auto x = performedValues(kMasterMix), y = performedValues(kReverbTime);
        ASSERT_EQ(x.size(), 1u) << calls();
        ASSERT_EQ(y.size(), 1u) << calls();
        // The tolerance is the value of one pixel, 1 divided by the puck's travel in pixels on
        // that axis.
        EXPECT_NEAR(x[0], v.x, xTolerance) << v.x << "," << v.y;
        EXPECT_NEAR(y[0], v.y, yTolerance) << v.x << "," << v.y;
    }
}

TEST_F(SolenneEditorInteraction, TheLockBoxShowsItsLabelInTheTextColourAndIsDrawnInThePalette) {
    ASSERT_TRUE(openEditor());
    const CRect lock = rectOf(kLock);
    CRect title = lock;
    title.left += 16;  // right of the box
    // Counts, in one captured image, the pixels of each part of the Lock box, so that the locked
    // and unlocked states can be measured the same way.
    auto look = [&](const vsthost::WindowImage& image) {
        struct Look {
            int text, boxFrame, boxFill, mark, white, red;
        } l{};
        // Only the area right of the box is searched, with a tolerance that takes in the blended
        // edges of thin letters.
        l.text = countPixels(image, title, [](uint32_t p) { return near(p, quorelle::kColorText, 24); });
        l.boxFrame =
            countPixels(image, lock, [](uint32_t p) { return p == rgbOf(quorelle::kColorSliderFrame); });
        l.boxFill =
            countPixels(image, lock, [](uint32_t p) { return p == rgbOf(quorelle::kColorSliderBack); });
        l.mark = countPixels(image, lock, [](uint32_t p) { return near(p, quorelle::kColorAccent, 24); });
        l.white = countPixels(image, lock, [](uint32_t p) { return p == 0xffffff; });
        // Any strong red counts, not one shade: red above 200 with green and blue both under 80.
        l.red = countPixels(image, lock, [](uint32_t p) {
            return ((p >> 16) & 0xff) > 200 && ((p >> 8) & 0xff) < 80 && (p & 0xff) < 80;
        });
        return l;
    };
    // The minimum counts leave room for differences in how text and the mark are rasterized, while
    // white and red must be absent altogether.
    const auto locked = look(capture());
    EXPECT_GE(locked.text, 8) << "the title \"Lock\" in the text colour";
    EXPECT_GE(locked.boxFrame, 16) << "the box's frame";
    EXPECT_GE(locked.boxFill, 4) << "the box's fill";
    EXPECT_GE(locked.mark, 3) << "the check mark in the accent colour (the levels start locked)";
    EXPECT_EQ(locked.white, 0) << "no white box";
    EXPECT_EQ(locked.red, 0) << "no red mark";

    // 0.15 of the rectangle's 40 layout units is 6 units from its left edge, towards the end where
    // the box is.
    window->click(at(kLock, 0.15).x, at(kLock, 0.15).y);
    // The mark is counted over the whole rectangle, title included, so zero also relies on the
    // title's colour staying more than 24 away from the accent in some channel.
    EXPECT_TRUE(runUntil([&] { return look(capture()).mark == 0; })) << "unlocked: no check mark";
    const auto unlocked = look(capture());
    EXPECT_GE(unlocked.text, 8);
    EXPECT_GE(unlocked.boxFrame, 16);
}

TEST_F(SolenneEditorInteraction, ShiftDragMovesATenthAsFarAsAPlainDrag) {
    ASSERT_TRUE(openEditor());
    const CRect pad = rectOf(kPad);
    const int padY = static_cast<int>((pad.top + pad.bottom) / 2);
    struct Case {
        const char* what;
        ParamID id;
        Pixel from, to;
        bool shiftDuringTheDrag;  ///< else held from the press on
    };
    // Every case moves to the right, so values rise. The bounds checked further down rely on that:
    // the start is the lower limit and the fine end the upper one.
    const Case cases[] = {
        {"slider, Shift from the press", kReverbTime, at(kReverbTimeSlider, 0.3), at(kReverbTimeSlider, 0.7),
         false},
        {"slider, Shift during the drag", kReverbTime, at(kReverbTimeSlider, 0.3), at(kReverbTimeSlider, 0.7),
         true},
        {"column slider, Shift during the drag", kLowCut, at(columnSlider(0), 0.3), at(columnSlider(0), 0.7),
         true},
        {"pad, Shift from the press",
         kMasterMix,
         {static_cast<int>(pad.left) + 100, padY},
         {static_cast<int>(pad.left) + 300, padY},
         false},
        {"pad, Shift during the drag",
         kMasterMix,
         {static_cast<int>(pad.left) + 100, padY},
         {static_cast<int>(pad.left) + 300, padY},
         true},
    };
    for (const Case& c : cases) {
        // A plain drag over the same distance, for comparison; presses at the
        // same spot further apart than a double-click's.
        run(450);
        host.clear();
        drag(c.from, c.to);
        const auto plain = performedValues(c.id);
        ASSERT_GE(plain.size(), 2u) << c.what << "\n" << calls();
        // On the sliders 0.3 to 0.7 gives a difference of about 0.4, so a tenth of it, 0.04, is
        // what Shift should leave of the same movement.
        const double plainDelta = plain.back() - plain.front();
        // With more than 0.3 of plain movement, a tenth differs from the whole by far more than
        // the 0.003 allowed below.
        ASSERT_GT(plainDelta, 0.3) << c.what;

        automate(c.id, 0.5);
        // Together with the 250 ms inside automate this makes 450 ms since the plain drag, the
        // same gap as above, so the next press is not taken for a double-click.
        run(200);
        host.clear();
        const Pixel middle{(c.from.x + c.to.x) / 2, c.from.y};
        // With Shift held from the press, the value must stay at the automated 0.5 instead of
        // jumping to the pointer. A slider pressed at 0.3 and moved to 0.7 then ends near 0.5 +
        // 0.04 = 0.54.
        double start = 0.5;  // where the fine movement starts
        double fineDistance = plainDelta;
        window->movePointer(c.from.x, c.from.y);
        // Shift has to be down before the button, so that the press itself already counts as fine.
        if (!c.shiftDuringTheDrag) window->pressKey(kShiftKey);
        window->pressButton(1);
        run(30);
        if (c.shiftDuringTheDrag) {
            window->movePointer(middle.x, middle.y);
            run(60);
            // The plain first half has carried the value to the pointer, so the fine part starts
            // from what the controller holds now, about 0.5 on a slider dragged from 0.3.
            start = value(c.id);
            // Only the stretch after the middle is fine. For a slider from 0.3 to 0.7 that is half
            // of 0.4, so 0.2, and a tenth of it takes the value from 0.5 to about 0.52.
            fineDistance = plainDelta * (c.to.x - middle.x) / (c.to.x - c.from.x);
            window->pressKey(kShiftKey);
        }
        const Pixel origin = c.shiftDuringTheDrag ? middle : c.from;
        for (int step = 1; step <= 4; ++step) {
            // Multiplying before dividing makes the fourth step land exactly on the target pixel,
            // with no remainder lost.
            window->movePointer(origin.x + (c.to.x - origin.x) * step / 4, c.to.y);
            run(30);
        }
        // The button goes up before Shift does; the other way round, the end of the gesture would
        // be a plain drag again.
        window->releaseButton(1);
        window->releaseKey(kShiftKey);
        run(60);

        const auto fine = performedValues(c.id);
        ASSERT_FALSE(fine.empty()) << c.what;
        EXPECT_NEAR(fine.back(), start + fineDistance / 10, 0.003) << c.what;
        // No jump: every value lies between where the fine movement started and where it ended.
        size_t first = 0;
        // The values recorded before Shift went down belong to the plain half and lie below the
        // start, so they are skipped. The small margin absorbs rounding.
        if (c.shiftDuringTheDrag)
            while (first < fine.size() && fine[first] < start - 1e-6) ++first;
        for (size_t i = first; i < fine.size(); ++i) {
            EXPECT_GE(fine[i], start - 1e-6) << c.what << " value " << i;
            // A jump to the pointer when Shift changes would show here as a value far above the
            // fine end, even if the last value were right.
            EXPECT_LE(fine[i], start + fineDistance / 10 + 0.003) << c.what << " value " << i;
        }
        EXPECT_EQ(callsFor(c.id).front().kind, HostCall::kBeginEdit) << c.what;
        EXPECT_EQ(callsFor(c.id).back().kind, HostCall::kEndEdit) << c.what;
    }
}

TEST_F(SolenneEditorInteraction, WheelNotchesAreSmallStepsEachAnEditOfItsOwn) {
    ASSERT_TRUE(openEditor());
    struct Case {
        const char* what;
        Pixel where;
        ParamID id;
        double start;
        int notches;
        bool shift;
        double step;  ///< the change per notch away from the user
    };
    // The room menu's step is negative because its entries run downwards with rising values: a
    // notch up goes to the entry before. With 1 / 9.0 between neighbours the list has ten entries.
    // A step of 0 marks the case in which no edit may come.
    const Case cases[] = {
        {"slider, one notch up", centre(kReverbTimeSlider), kReverbTime, 0.5, 1, false, 0.01},
        {"slider, two notches down", centre(kReverbTimeSlider), kReverbTime, 0.5, -2, false, 0.01},
        {"slider with Shift", centre(kReverbTimeSlider), kReverbTime, 0.5, 1, true, 0.001},
        {"output level slider", up(kLevelL, 0.5), kLevelLeft, 0.5, 1, false, 0.01},
        {"room menu, up to the previous entry", centre(kRoomMenu), kRoomSize, 1.0, 1, false, -1 / 9.0},
        {"room menu, two entries down", centre(kRoomMenu), kRoomSize, 5 / 9.0, -2, false, -1 / 9.0},
        {"room menu, nothing below the last entry", centre(kRoomMenu), kRoomSize, 1.0, -1, false, 0},
    };
    for (const Case& c : cases) {
        automate(c.id, c.start);
        host.clear();
        // Shift is held only around the scroll, so it cannot leak into the next case.
        if (c.shift) window->pressKey(kShiftKey);
        window->scroll(c.where.x, c.where.y, c.notches);
        if (c.shift) window->releaseKey(kShiftKey);
        const size_t edits = c.step == 0 ? 0 : static_cast<size_t>(std::abs(c.notches));
        // With no edits expected this is true at once. It is then the 100 ms that follow which
        // give an unwanted edit time to arrive.
        EXPECT_TRUE(runUntil([&] { return callsFor(c.id).size() >= 3 * edits; })) << c.what;
        run(100);
        const auto calls = callsFor(c.id);
        ASSERT_EQ(calls.size(), 3 * edits) << c.what << "\n" << this->calls();
        for (size_t i = 0; i < edits; ++i) {
            EXPECT_EQ(calls[3 * i].kind, HostCall::kBeginEdit) << c.what;
            EXPECT_EQ(calls[3 * i + 1].kind, HostCall::kPerformEdit) << c.what;
            EXPECT_EQ(calls[3 * i + 2].kind, HostCall::kEndEdit) << c.what;
            // The sign follows the wheel's direction. Two notches down in the room menu from 5 / 9
            // give 5 / 9 + 1 / 9 = 6 / 9 and then 7 / 9; one notch down on a slider at 0.5 gives
            // 0.49.
            const double expected = c.start + c.step * static_cast<double>(i + 1) * (c.notches > 0 ? 1 : -1);
            EXPECT_NEAR(calls[3 * i + 1].value, expected, 1e-5) << c.what << " notch " << i;
        }
    }
}

TEST_F(SolenneEditorInteraction, DoubleClickAndControlClickReturnASliderToItsDefault) {
    ASSERT_TRUE(openEditor());
    struct Case {
        const char* what;
        ParamID id;
        Box slider;
        bool doubleClick;  ///< else Ctrl-click
    };
    const Case cases[] = {
        {"double-click on ReverbTime", kReverbTime, kReverbTimeSlider, true},
        {"Ctrl-click on ReverbTime", kReverbTime, kReverbTimeSlider, false},
        {"double-click on PreDelay", kPreDelay, kPreDelaySlider, true},
        {"Ctrl-click on PreDelay", kPreDelay, kPreDelaySlider, false},
        {"double-click on Width", kWidth, columnSlider(2), true},
        {"Ctrl-click on High Cut", kHighCut, columnSlider(1), false},
    };
    for (const Case& c : cases) {
        const double def = defaultOf(c.id);
        ASSERT_GT(std::fabs(def - 0.3), 0.05) << "the default must differ from the start";
        automate(c.id, 0.3);
        host.clear();
        // The press is at 0.6, away from the start value of 0.3.
        const Pixel p = at(c.slider, 0.6);
        if (c.doubleClick) {
            // No loop time is spent between the two clicks, so they fall within the double-click
            // time; other tests wait 450 ms to avoid just that.
            window->click(p.x, p.y);
            window->click(p.x, p.y);
        } else {
            window->pressKey(kControlKey);
            window->click(p.x, p.y);
            window->releaseKey(kControlKey);
        }
        EXPECT_TRUE(runUntil([&] { return std::fabs(value(c.id) - def) < 1e-6; })) << c.what << "\n"
                                                                                   << calls();
        // The value can reach the default before the end of the edit is recorded, so the loop runs
        // on before the calls are counted.
        run(100);
        const auto calls = callsFor(c.id);
        // A double-click's first click is a click of its own.
        ASSERT_EQ(calls.size(), c.doubleClick ? 6u : 3u) << c.what << "\n" << this->calls();
        // The last three calls are the edit that restores the default: index 3 onwards after a
        // double-click, index 0 after a Ctrl-click.
        const size_t last = calls.size() - 3;
        EXPECT_EQ(calls[last].kind, HostCall::kBeginEdit) << c.what;
        EXPECT_EQ(calls[last + 1].kind, HostCall::kPerformEdit) << c.what;
        EXPECT_NEAR(calls[last + 1].value, def, 1e-6) << c.what << " (the control's value is a float)";
        EXPECT_EQ(calls[last + 2].kind, HostCall::kEndEdit) << c.what;
    }
}

// How the keys reach the text field.
enum class Route {
    kPointerOverTheField,  ///< the X server delivers them to the editor's window
    kHostWindowFocused,    ///< the pointer is elsewhere: the host window gets them and hands them on
    kPlugViewCalls,        ///< the host calls IPlugView::onKeyDown
};

// One way of typing into an open value field and what must come of it. A null result means the
// text is refused or cancelled, and then the host must see no call at all.
struct TypingCase {
    const char* what;
    Route route;
    std::vector<uint32_t> keys;  ///< keysyms; printable ASCII is its own keysym
    const char* result;          ///< the text the value must read as, or none for no edit
};

std::vector<uint32_t> keysOf(const std::string& text, std::vector<uint32_t> then) {
    // Each character becomes a keysym of the same number, which holds for printable ASCII only, so
    // the text must stay within it.
    std::vector<uint32_t> keys(text.begin(), text.end());
    keys.insert(keys.end(), then.begin(), then.end());
    return keys;
}

// A keysym as a host hands it to IPlugView::onKeyDown (VirtualKeyCodes).
void plugViewKey(IPlugView* view, uint32_t keysym) {
    struct Code {
        uint32_t keysym;
        int16 code;
    };
    // The right-hand numbers are the VST SDK's virtual key codes. A key missing here would be
    // passed on as a character cut to 16 bits, so a new editing key needs an entry.
    const Code codes[] = {{kBackSpaceKey, 1}, {kReturnKey, 4},  {kEscapeKey, 6},   {kEndKey, 9},
                          {kHomeKey, 10},     {kDeleteKey, 22}, {kKeypadEnter, 19}};
    int16 code = 0;
    for (const Code& c : codes)
        if (c.keysym == keysym) code = c.code;
    // A key is handed over either as a code or as a character, not both: '5' goes as character '5'
    // with code 0, Return as character 0 with code 4.
    const char16 character = code ? 0 : static_cast<char16>(keysym);
    {
        vsthost::PluginCall call("onKeyDown");
        // kResultTrue tells the host that the view has used the key, so the host does not also act
        // on it as a shortcut of its own.
        EXPECT_EQ(view->onKeyDown(character, code, 0), kResultTrue) << keysym;
    }
    vsthost::PluginCall call("onKeyUp");
    // The release must be claimed as well, including that of Return and Escape, whose press ends
    // the typing.
    EXPECT_EQ(view->onKeyUp(character, code, 0), kResultTrue) << keysym;
}

TEST_F(SolenneEditorInteraction, AValueTypedIntoTheValueTextIsAppliedAsOneEdit) {
    ASSERT_TRUE(openEditor());
    double typed = -1;
    // The controller's own reading of "2.5" is the yardstick: each accepted text below must give
    // exactly this normalized value, whatever its route or unit.
    ASSERT_TRUE(controller->valueFromText(kReverbTime, "2.5", typed));
    // The editing cases turn "12.5" into 2.5 in steps: Home and Delete remove the 1, End and
    // Backspace remove the 5, leaving "2.", and a typed 5 completes it. If any of the four keys
    // did nothing, another value would result.
    const TypingCase cases[] = {
        {"2.5 and Return", Route::kPointerOverTheField, keysOf("2.5", {kReturnKey}), "2.50 s"},
        {"2.5 s and the keypad's Enter, keys through the host window", Route::kHostWindowFocused,
         keysOf("2.5 s", {kKeypadEnter}), "2.50 s"},
        {"2.5 and Return, keys from the host's calls", Route::kPlugViewCalls, keysOf("2.5", {kReturnKey}),
         "2.50 s"},
        {"editing keys", Route::kPointerOverTheField,
         keysOf("12.5", {kHomeKey, kDeleteKey, kEndKey, kBackSpaceKey, '5', kReturnKey}), "2.50 s"},
        {"editing keys from the host's calls", Route::kPlugViewCalls,
         keysOf("12.5", {kHomeKey, kDeleteKey, kEndKey, kBackSpaceKey, '5', kReturnKey}), "2.50 s"},
        {"milliseconds for a time in seconds", Route::kPointerOverTheField, keysOf("2500 ms", {kReturnKey}),
         "2.50 s"},
        {"a text that is no value", Route::kPointerOverTheField, keysOf("abc", {kReturnKey}), nullptr},
        {"a unit of another quantity", Route::kPointerOverTheField, keysOf("5 dB", {kReturnKey}), nullptr},
        {"Escape cancels", Route::kPointerOverTheField, keysOf("1.5", {kEscapeKey}), nullptr},
        {"Escape from the host's calls", Route::kPlugViewCalls, keysOf("1.5", {kEscapeKey}), nullptr},
    };
    const CRect field = rectOf(kReverbTimeValue);
    // The field counts as open when more than half of its area has the menu background; the
    // letters cover part of the rest.
    auto fieldShown = [&] {
        return countPixels(capture(), field, [](uint32_t p) {
                   return p == rgbOf(quorelle::kColorMenuBack);
               }) > field.getWidth() * field.getHeight() / 2;
    };
    for (const TypingCase& c : cases) {
        // Every case starts from 0.8, so a value left by the case before cannot pass for the
        // result of this one.
        automate(kReverbTime, 0.8);
        const std::string before = controller->valueText(kReverbTime, value(kReverbTime));
        host.clear();
        window->click(centre(kReverbTimeValue).x, centre(kReverbTimeValue).y);
        // Fatal on purpose: without an open field the keys would go elsewhere and the checks below
        // would mean nothing.
        ASSERT_TRUE(runUntil(fieldShown)) << c.what << ": no text field";
#ifndef _WIN32
        // On Windows the frame takes the keyboard focus itself; the keys below show it.
        ASSERT_TRUE(window->focusRequested()) << c.what << ": the field asks its host for the keyboard";
#endif
        // Forty pixels beyond the window's far corner the pointer is over neither the field nor
        // the editor.
        if (c.route == Route::kHostWindowFocused)
            window->movePointer(window->width() + 40, window->height() + 40);
        for (uint32_t key : c.keys) {
            if (c.route == Route::kPlugViewCalls) {
                plugViewKey(view.get(), key);
            } else if (key < 0x80) {
                window->typeText(std::string(1, static_cast<char>(key)));
            } else {
                window->tapKey(key);
            }
            // Each key is processed before the next is sent, so keys arrive one by one as from a
            // typist and keep their order.
            run(10);
        }
        // The field has to close after refused and cancelled texts too, not just after accepted
        // ones.
        EXPECT_TRUE(runUntil([&] { return !fieldShown(); })) << c.what << ": the field stays open";
        run(100);
        const auto calls = callsFor(kReverbTime);
        if (!c.result) {
            // Not even a begin and end pair without a value may reach the host here.
            EXPECT_TRUE(calls.empty()) << c.what << "\n" << this->calls();
            EXPECT_EQ(controller->valueText(kReverbTime, value(kReverbTime)), before) << c.what;
            continue;
        }
        ASSERT_EQ(calls.size(), 3u) << c.what << "\n" << this->calls();
        EXPECT_EQ(calls[0].kind, HostCall::kBeginEdit) << c.what;
        // The comparison is exact, with no tolerance: a typed value must reach the host as the
        // very number valueFromText gives.
        EXPECT_EQ(calls[1], (HostCall{HostCall::kPerformEdit, kReverbTime, typed, 0})) << c.what;
        EXPECT_EQ(calls[2].kind, HostCall::kEndEdit) << c.what;
        EXPECT_EQ(controller->valueText(kReverbTime, calls[1].value), c.result) << c.what;
        EXPECT_EQ(value(kReverbTime), typed) << c.what;
    }
    // With no field open the view leaves the host its keys.
    vsthost::PluginCall call("onKeyDown and onKeyUp");
    // The last case has closed its field, so kResultFalse is due: it lets the host use the key
    // itself.
    EXPECT_EQ(view->onKeyDown('2', 0, 0), kResultFalse);
    EXPECT_EQ(view->onKeyUp('2', 0, 0), kResultFalse);
}

// The column beside the face: each parameter's slider and value text edit it
// as those of the face do, a drag as one gesture, a typed value as one edit;
// "off" sets a parameter to the end that shows "Off".
TEST_F(SolenneEditorInteraction, TheColumnsSlidersAndValueTextsEditTheirParameters) {
    ASSERT_TRUE(openEditor());
    // The cut-offs are expected on logarithmic scales. 500 Hz at log(500 / 20) / log(50), about
    // 0.823, fits a range from 20 Hz to 1 kHz; 1.5 kHz at log(1.5) / log(20), about 0.135, fits 1
    // to 20 kHz.
    const double log50 = std::log(50.0), log20 = std::log(20.0);
    struct Case {
        const char* what;
        ParamID id;
        int row;
        const char* typed;  ///< else a drag from 0.2 to `expected` across the slider
        double expected;    ///< the normalized value it ends at
        const char* shows;  ///< the value text then, or none to leave it unchecked
    };
    // "Off" lies at different ends: 0 for Low Cut, Modulation and Ducking, 1 for High Cut. The
    // cases spell the word in several ways because its case must not matter. 150 giving 0.75 puts
    // Width's top at 200, and 12 dB giving 0.5 puts Ducking's at 24 dB.
    const Case cases[] = {
        {"dragging Low Cut", kLowCut, 0, nullptr, 0.7, nullptr},
        {"dragging High Cut", kHighCut, 1, nullptr, 0.6, nullptr},
        {"dragging Width", kWidth, 2, nullptr, 0.8, nullptr},
        {"dragging Modulation", kModulation, 3, nullptr, 0.5, nullptr},
        {"Low Cut 500 Hz", kLowCut, 0, "500 Hz", std::log(25.0) / log50, nullptr},
        {"Low Cut off", kLowCut, 0, "off", 0.0, "Off"},
        {"High Cut 1.5 kHz", kHighCut, 1, "1.5 kHz", std::log(1.5) / log20, nullptr},
        {"High Cut OFF", kHighCut, 1, "OFF", 1.0, "Off"},
        {"Width 150", kWidth, 2, "150", 0.75, nullptr},
        {"Modulation 25 %", kModulation, 3, "25 %", 0.25, nullptr},
        {"Modulation off", kModulation, 3, "Off", 0.0, "Off"},
        {"dragging Ducking", kDucking, kDuckingRow, nullptr, 0.6, nullptr},
        {"Ducking 12 dB", kDucking, kDuckingRow, "12 dB", 0.5, "12.00 dB"},
        {"Ducking off", kDucking, kDuckingRow, "off", 0.0, "Off"},
    };
    for (const Case& c : cases) {
        // 0.4 is none of the expected results, so a gesture that does nothing cannot pass.
        automate(c.id, 0.4);
        host.clear();
        if (c.typed) {
            const Box value = columnValue(c.row);
            window->click(centre(value).x, centre(value).y);
            // A single pixel in the menu background is enough to tell that the field has opened,
            // as the plain value text shows none.
            ASSERT_TRUE(runUntil([&] {
                return countPixels(capture(), rectOf(value),
                                   [](uint32_t p) { return p == rgbOf(quorelle::kColorMenuBack); }) > 0;
            })) << c.what
                << ": no text field";
            window->typeText(c.typed);
            window->tapKey(kReturnKey);
            EXPECT_TRUE(runUntil([&] { return callsFor(c.id).size() >= 3; })) << c.what;
            run(100);
            const auto calls = callsFor(c.id);
            ASSERT_EQ(calls.size(), 3u) << c.what << "\n" << this->calls();
            EXPECT_EQ(calls[1].kind, HostCall::kPerformEdit) << c.what;
            // Much tighter than the 0.02 allowed for a drag, since a typed value is not rounded to
            // the slider's pixels.
            EXPECT_NEAR(calls[1].value, c.expected, 1e-9) << c.what;
        } else {
            drag(at(columnSlider(c.row), 0.2), at(columnSlider(c.row), c.expected));
            const auto calls = callsFor(c.id);
            ASSERT_GE(calls.size(), 3u) << c.what << "\n" << this->calls();
            double previous = -1;
            // Runs over what lies between the first and last call, which must all be performs; a
            // second begin or end within the drag would fail here.
            for (size_t i = 1; i + 1 < calls.size(); ++i) {
                EXPECT_EQ(calls[i].kind, HostCall::kPerformEdit) << c.what;
                EXPECT_GE(calls[i].value, previous) << c.what << ": values follow the pointer rightwards";
                previous = calls[i].value;
            }
            // After the loop this holds the drag's last value. The margin covers the rounding of
            // the pointer to whole pixels.
            EXPECT_NEAR(previous, c.expected, 0.02) << c.what;
        }
        const auto calls = callsFor(c.id);
        EXPECT_EQ(calls.front().kind, HostCall::kBeginEdit) << c.what;
        EXPECT_EQ(calls.back().kind, HostCall::kEndEdit) << c.what;
        // The last call is the end of the edit, so the one before it carries the final value. The
        // controller must hold what the host was told.
        EXPECT_NEAR(value(c.id), calls[calls.size() - 2].value, 1e-6) << c.what;
        if (c.shows) {
            EXPECT_EQ(controller->valueText(c.id, value(c.id)), c.shows) << c.what;
        }
    }
}

// The pad's axis menus list the column's continuous parameters after the six
// rows of the face: entries 6 to 10 put Low Cut, High Cut, Width, Modulation
// and Ducking on the pad.
TEST_F(SolenneEditorInteraction, TheAxisMenusPutTheColumnsParametersOnThePad) {
    ASSERT_TRUE(openEditor());
    constexpr uint32_t kUpKey = 0xff52, kDownKey = 0xff54;
    struct Case {
        bool yAxis;
        int entry;
        ParamID id;
    };
    const Case cases[] = {
        {false, 6, kLowCut},     {false, 7, kHighCut},  {false, 8, kWidth},
        {false, 9, kModulation}, {false, 10, kDucking}, {true, 8, kWidth},
    };
    // The menus are worked with arrow keys, which move from the entry now chosen, so the test has
    // to keep track of it for each axis: index 0 is across, 1 is up.
    int current[2] = {5, 3};  // MasterMix across, ReverbTime up
    // The parameter on each axis, kept in step with current so that a click on the pad can be
    // checked against both.
    ParamID onPad[2] = {kMasterMix, kReverbTime};
    const CRect pad = rectOf(kPad);
    for (const Case& c : cases) {
        const Pixel menu = centre(c.yAxis ? kYAxisMenu : kXAxisMenu);
        window->click(menu.x, menu.y);
        run(400);
        // A reference, so that the loops below leave the new entry recorded for the next case that
        // uses this menu.
        int& entry = current[c.yAxis ? 1 : 0];
        // At most one of the two loops runs. The first case goes from entry 5 to 6 with one Down;
        // the last takes the other axis from 3 to 8 with five.
        for (; entry < c.entry; ++entry) window->tapKey(kDownKey);
        for (; entry > c.entry; --entry) window->tapKey(kUpKey);
        window->tapKey(kReturnKey);
        run(400);
        // Remembered before it is overwritten, to check afterwards that the parameter taken off
        // the pad no longer receives edits.
        const ParamID before = onPad[c.yAxis ? 1 : 0];
        onPad[c.yAxis ? 1 : 0] = c.id;
        // The top-left corner: 0 across, 1 up.
        host.clear();
        // The pad's first whole pixel lies four pixels outside the range of the puck's centre, so
        // both values have to be held at their ends.
        window->click(static_cast<int>(std::ceil(pad.left)), static_cast<int>(std::ceil(pad.top)));
        run(100);
        const auto x = performedValues(onPad[0]), y = performedValues(onPad[1]);
        ASSERT_EQ(x.size(), 1u) << "entry " << c.entry << "\n" << calls();
        ASSERT_EQ(y.size(), 1u) << "entry " << c.entry << "\n" << calls();
        EXPECT_NEAR(x[0], 0.0, 0.01) << "entry " << c.entry;
        EXPECT_NEAR(y[0], 1.0, 0.01) << "entry " << c.entry;
        EXPECT_TRUE(callsFor(before).empty()) << "entry " << c.entry << ": the parameter it replaced";
    }
}

TEST_F(SolenneEditorInteraction, DraggedControlsWithoutAValueTextShowAReadoutUntilReleased) {
    ASSERT_TRUE(openEditor());
    const CRect pad = rectOf(kPad);
    struct Case {
        const char* what;
        Pixel from, to;
        CRect readout;
    };
    // The pad is dragged at least 250 pixels in and 150 down, well clear of its readout, which
    // takes 170 by 20 pixels in the top-left corner. The puck therefore cannot cover the pixels
    // being counted.
    const Case cases[] = {
        {"left output level", up(kLevelL, 0.5), up(kLevelL, 0.7), rectOf(kLevelReadout)},
        {"pad",
         {static_cast<int>(pad.left) + 250, static_cast<int>(pad.top) + 150},
         {static_cast<int>(pad.left) + 300, static_cast<int>(pad.top) + 170},
         CRect(std::ceil(pad.left + 4), std::ceil(pad.top + 4), std::ceil(pad.left + 4) + 170,
               std::ceil(pad.top + 4) + 20)},
    };
    for (const Case& c : cases) {
        auto readoutPixels = [&] {
            return countPixels(capture(), c.readout,
                               [](uint32_t p) { return p == rgbOf(quorelle::kColorMenuBack); });
        };
        auto textPixels = [&] {
            return countPixels(capture(), c.readout,
                               [](uint32_t p) { return near(p, quorelle::kColorText, 40); });
        };
        EXPECT_EQ(readoutPixels(), 0) << c.what << ": shown before the drag";
        window->movePointer(c.from.x, c.from.y);
        // Press, move and release are sent one by one because the readout has to be looked at
        // while the button is still down.
        window->pressButton(1);
        run(30);
        window->movePointer(c.to.x, c.to.y);
        EXPECT_TRUE(runUntil([&] {
            return readoutPixels() > c.readout.getWidth() * c.readout.getHeight() / 2;
        })) << c.what
            << ": no readout during the drag";
        // A filled background alone would satisfy the check before, so the text is counted too.
        EXPECT_GT(textPixels(), 10) << c.what << ": the readout shows no text";
        window->releaseButton(1);
        EXPECT_TRUE(runUntil([&] { return readoutPixels() == 0; })) << c.what << ": the readout stays";
    }
}

// The Freeze switch: each click switches it over as one edit and it shows
// which way it is; automation switches it too. The PreDelay Sync menu picks
// a note length as one edit.
TEST_F(SolenneEditorInteraction, TheFreezeSwitchAndTheSyncMenuEditTheirParameters) {
    ASSERT_TRUE(openEditor());
    const CRect button = rectOf(kFreezeSwitch);
    // More than half of the switch in the accent colour counts as on, which leaves room for its
    // lettering and frame.
    auto lit = [&] {
        return countPixels(capture(), button, [](uint32_t p) { return p == rgbOf(quorelle::kColorAccent); }) >
               button.getWidth() * button.getHeight() / 2;
    };
    ASSERT_FALSE(lit()) << "Freeze starts off";
    struct Click {
        double expected;
        bool shownOn;
    };
    // The third click repeats the first, which shows that switching off leaves the switch working.
    for (const Click& c : {Click{1.0, true}, Click{0.0, false}, Click{1.0, true}}) {
        host.clear();
        run(450);  // no double-click with the click before
        window->click(centre(kFreezeSwitch).x, centre(kFreezeSwitch).y);
        ASSERT_TRUE(runUntil([&] { return callsFor(kFreeze).size() >= 3; })) << calls();
        const auto calls = callsFor(kFreeze);
        ASSERT_EQ(calls.size(), 3u) << this->calls();
        EXPECT_EQ(calls[0].kind, HostCall::kBeginEdit);
        // Compared exactly: a switch gives 0.0 or 1.0 and nothing between.
        EXPECT_EQ(calls[1], (HostCall{HostCall::kPerformEdit, kFreeze, c.expected, 0}));
        EXPECT_EQ(calls[2].kind, HostCall::kEndEdit);
        EXPECT_EQ(value(kFreeze), c.expected);
        EXPECT_TRUE(runUntil([&] { return lit() == c.shownOn; })) << "after switching to " << c.expected;
    }
    // The third click has left Freeze on, so going to 0 is a change that can be seen.
    automate(kFreeze, 0.0);
    EXPECT_TRUE(runUntil([&] { return !lit(); })) << "automation switches it off";

    // From Off down to the seventh note length, 1/8.
    host.clear();
    window->click(centre(kSyncMenu).x, centre(kSyncMenu).y);
    // Gives the popup time to open, since the arrow keys must reach it and not the window behind.
    run(400);
    for (int i = 0; i < 7; ++i) window->tapKey(0xff54);  // Down
    window->tapKey(kReturnKey);
    ASSERT_TRUE(runUntil([&] { return callsFor(kPreDelaySync).size() >= 3; })) << calls();
    run(100);
    const auto calls = callsFor(kPreDelaySync);
    ASSERT_EQ(calls.size(), 3u) << this->calls();
    EXPECT_EQ(calls[0].kind, HostCall::kBeginEdit);
    EXPECT_EQ(calls[1].kind, HostCall::kPerformEdit);
    // Off is entry 0 and the last entry is 12, so seven steps down give 7 / 12, about 0.583.
    EXPECT_NEAR(calls[1].value, 7.0 / 12.0, 1e-6);
    EXPECT_EQ(calls[2].kind, HostCall::kEndEdit);
    EXPECT_EQ(controller->valueText(kPreDelaySync, value(kPreDelaySync)), "1/8");
}

// While PreDelay Sync is not Off the PreDelay slider and its value text show
// the pre-delay in use (the processor reports it; the host sets it on the
// controller), greyed, and no gesture edits PreDelay, which keeps the user's
// value. Sync Off gives the slider back as it was, pixel for pixel.
TEST_F(SolenneEditorInteraction, WhileSyncedThePreDelaySliderShowsThePreDelayInUseAndTakesNoEdits) {
    ASSERT_TRUE(openEditor());
    // Taken before anything is changed, as the reference for the comparison of pixels at the end.
    const vsthost::WindowImage atDefaults = capture();
    const double userValue = 0.6, inUse = 1.0 / 3.0;  // 600 ms set, 333.3 ms in use (1/8 at 90 BPM)
    const CRect slider = rectOf(kPreDelaySlider), valueText = rectOf(kPreDelayValue);
    const uint32_t following = rgbOf(quorelle::kColorAccentFollowing), accent = rgbOf(quorelle::kColorAccent);
    // The pixels of the value text that are not the panel's: its glyphs, whatever their colour.
    auto glyphs = [&] {
        // The mask records only where a pixel differs from the panel, row by row in a fixed order.
        // Greyed and normal text can thus be compared by shape with a plain ==.
        const vsthost::WindowImage image = capture();
        std::vector<bool> mask;
        for (int y = static_cast<int>(std::ceil(valueText.top)); y < static_cast<int>(valueText.bottom); ++y)
            for (int x = static_cast<int>(std::ceil(valueText.left)); x < static_cast<int>(valueText.right);
                 ++x)
                mask.push_back(image.at(x, y) != rgbOf(quorelle::kColorBackground));
        return mask;
    };

    automate(kPreDelay, userValue);
    // The time in use is set before Sync goes on, as the processor would report it, so the first
    // synced drawing already has the right length.
    controller->controller()->setParamNormalized(kPreDelayInUse, inUse);
    automate(kPreDelaySync, 7.0 / 12.0);
    // The point at 0.3 lies just under the 0.333 in use, so it belongs to the greyed bar.
    EXPECT_TRUE(runUntil([&] { return pixel(capture(), at(kPreDelaySlider, 0.3)) == following; }))
        << "the bar up to the time in use, greyed";
    // 0.45 lies between the 0.333 in use and the user's 0.6, so it tells which of the two values
    // the bar follows.
    EXPECT_EQ(pixel(capture(), at(kPreDelaySlider, 0.45)), rgbOf(quorelle::kColorSliderBack))
        << "past the time in use: the track, though the user's value lies further";
    EXPECT_EQ(countPixels(capture(), slider, [&](uint32_t p) { return p == accent; }), 0)
        << "no bar in the accent";
    // The first whole pixel of the corner belongs to the slider's frame.
    EXPECT_EQ(capture().at(static_cast<int>(std::ceil(slider.left)), static_cast<int>(std::ceil(slider.top))),
              rgbOf(quorelle::kColorFrameFollowing))
        << "the frame greyed";
    EXPECT_GT(countPixels(capture(), valueText,
                          [](uint32_t p) { return near(p, quorelle::kColorTextFollowing, 30); }),
              10)
        << "the value text greyed";
    // Kept for the end of the test, where PreDelay itself is set to the same 1/3 and must read the
    // same.
    const std::vector<bool> syncedText = glyphs();

    struct Gesture {
        const char* what;
        std::function<void()> act;
    };
    const Gesture gestures[] = {
        {"a drag", [&] { drag(at(kPreDelaySlider, 0.2), at(kPreDelaySlider, 0.8)); }},
        {"a double-click",
         [&] {
             window->click(at(kPreDelaySlider, 0.7).x, at(kPreDelaySlider, 0.7).y);
             window->click(at(kPreDelaySlider, 0.7).x, at(kPreDelaySlider, 0.7).y);
         }},
        {"a Ctrl-click",
         [&] {
             window->pressKey(kControlKey);
             window->click(at(kPreDelaySlider, 0.7).x, at(kPreDelaySlider, 0.7).y);
             window->releaseKey(kControlKey);
         }},
        {"the wheel", [&] { window->scroll(centre(kPreDelaySlider).x, centre(kPreDelaySlider).y, 2); }},
        {"a click on the value text, then typing",
         [&] {
             window->click(centre(kPreDelayValue).x, centre(kPreDelayValue).y);
             run(200);
             EXPECT_EQ(countPixels(capture(), valueText,
                                   [](uint32_t p) { return p == rgbOf(quorelle::kColorMenuBack); }),
                       0)
                 << "a text field opened";
             // The keys are sent although no field is open, to show that they do not reach the
             // parameter by another way.
             window->typeText("100");
             window->tapKey(kReturnKey);
         }},
    };
    for (const Gesture& g : gestures) {
        // Keeps a gesture's press from forming a double-click with the one before it.
        run(450);
        host.clear();
        g.act();
        run(200);
        EXPECT_TRUE(callsFor(kPreDelay).empty()) << g.what << "\n" << calls();
        // Exact equality, because nothing at all may write to the parameter while it is synced.
        EXPECT_EQ(value(kPreDelay), userValue) << g.what;
        EXPECT_EQ(pixel(capture(), at(kPreDelaySlider, 0.3)), following) << g.what;
    }

    // The time in use follows the processor (a tempo change).
    controller->controller()->setParamNormalized(kPreDelayInUse, 0.5);
    // This point showed the empty track at 0.333; with 0.5 in use the bar has to cover it.
    EXPECT_TRUE(runUntil([&] { return pixel(capture(), at(kPreDelaySlider, 0.45)) == following; }));

    // Sync Off: the user's value, in the usual look, and the slider works again.
    automate(kPreDelaySync, 0.0);
    // 0.55 and 0.65 enclose the user's 0.6: the bar must cover the first point and not the second.
    EXPECT_TRUE(runUntil([&] { return pixel(capture(), at(kPreDelaySlider, 0.55)) == accent; }));
    EXPECT_EQ(pixel(capture(), at(kPreDelaySlider, 0.65)), rgbOf(quorelle::kColorSliderBack));
    // Gives PreDelay the very value that was in use when the synced text was recorded, so equal
    // shapes mean equal wording.
    automate(kPreDelay, inUse);
    EXPECT_EQ(glyphs(), syncedText) << "synced, the value text read the time in use as PreDelay shows it";
    host.clear();
    drag(at(kPreDelaySlider, 0.2), at(kPreDelaySlider, 0.4));
    const auto calls = callsFor(kPreDelay);
    ASSERT_GE(calls.size(), 3u) << this->calls();
    EXPECT_EQ(calls.front().kind, HostCall::kBeginEdit);
    EXPECT_EQ(calls.back().kind, HostCall::kEndEdit);
    EXPECT_NEAR(value(kPreDelay), 0.4, 0.02);

    // Back at the defaults the face is as it was.
    automate(kPreDelay, defaultOf(kPreDelay));
    // The time in use is still 0.5 on the controller at this point, so a match also shows that it
    // has no effect on the face once Sync is Off.
    const vsthost::WindowImage again = capture();
    int differing = 0;
    // Columns 0 to 629 belong to the face; the parameter column to its right is left out.
    for (int y = 0; y < atDefaults.height; ++y)
        for (int x = 0; x < 630; ++x) differing += atDefaults.at(x, y) != again.at(x, y);
    EXPECT_EQ(differing, 0) << "pixels of the face that differ from before the sync";
}

// With PreDelay on one of its axes and synced, the pad moves only along the
// other axis, and its puck shows the time in use.
TEST_F(SolenneEditorInteraction, ThePadLeavesASyncedPreDelayAlone) {
    ASSERT_TRUE(openEditor());
    // X axis: from MasterMix (entry 5) up to PreDelay (entry 0).
    window->click(centre(kXAxisMenu).x, centre(kXAxisMenu).y);
    run(400);
    // Up moves one entry at a time from the chosen one: 5 to 0 takes five presses.
    for (int i = 0; i < 5; ++i) window->tapKey(0xff52);
    window->tapKey(kReturnKey);
    run(400);
    automate(kPreDelay, 0.8);
    automate(kReverbTime, 0.5);
    controller->controller()->setParamNormalized(kPreDelayInUse, 0.25);
    automate(kPreDelaySync, 10.0 / 12.0);
    // The puck has to stand at the 0.25 in use and not at the user's 0.8.
    EXPECT_TRUE(puckShows(0.25, 0.5)) << puckReport(0.25, 0.5);

    host.clear();
    // The click is far from the puck on both axes, so an edit of either parameter would be
    // unmistakable.
    const Spot target = puckPlace(0.9, 0.1);
    window->click(static_cast<int>(target.x), static_cast<int>(target.y));
    run(200);
    EXPECT_TRUE(callsFor(kPreDelay).empty()) << calls();
    const auto y = performedValues(kReverbTime);
    ASSERT_EQ(y.size(), 1u) << calls();
    EXPECT_NEAR(y[0], 0.1, 0.01);
    EXPECT_EQ(value(kPreDelay), 0.8);
    // The height is read back because the click fell on a whole pixel, so the value is only near
    // 0.1. Across, the puck must not have followed the click to 0.9.
    EXPECT_TRUE(puckShows(0.25, value(kReverbTime))) << puckReport(0.25, value(kReverbTime));

    automate(kPreDelaySync, 0.0);
    // The user's 0.8 has to come back without being set again, which shows that neither the sync
    // nor the click overwrote it.
    EXPECT_TRUE(puckShows(0.8, value(kReverbTime))) << "Sync Off: the user's PreDelay";
}

}  // namespace
