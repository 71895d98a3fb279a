// Widgets drawn into memory show their colours and geometry.

#include <gtest/gtest.h>

#include <algorithm>

#include "GuiTestSupport.h"
#include "vstgui/offscreen/offscreenimage.h"

using namespace VSTGUI;
using guitest::describe;
using guitest::near;

namespace {

// Renders small frames into memory and checks widgets by reading single pixels or counting pixels
// of a colour. Each test puts its views into a Scene, renders it once the views are set up, and
// compares the image with the colours below. Those colours differ enough for a pixel to tell
// panel, background, frame, value bar and text apart. Rectangles exclude their right and bottom
// edges, so a view from 10 to 112 has its last pixel at 111. Text is checked by its extent or by
// rough pixel counts, not by exact shapes.
const CColor kBack(12, 17, 34);
const CColor kFrameColor(111, 146, 208);
const CColor kValue(76, 139, 224);
const CColor kPanel(16, 23, 46);
const CColor kText(221, 231, 255);

/// A frame with one view, drawn offscreen.
struct Scene {
    // The frame's background is the panel colour, so any pixel no view paints reads as kPanel.
    explicit Scene(CCoord w = 240, CCoord h = 140) : frame(new CFrame(CRect(0, 0, w, h), nullptr)) {
        frame->setBackgroundColor(kPanel);
    }
    // Gives up the reference from new. Views passed to addView belong to the frame, which is why
    // the tests never delete them.
    ~Scene() { frame->forget(); }
    OffscreenImage render() { return renderOffscreen(frame); }
    CFrame* frame;
};

// Returns the slider it was given, so it can wrap the new expression. The one-pixel frame matters
// to the bar tests: it leaves 100 of 102 pixels for the bar.
CSlider* styledSlider(CSlider* s) {
    s->setDrawStyle(CSlider::kDrawFrame | CSlider::kDrawBack | CSlider::kDrawValue);
    s->setFrameWidth(1);
    s->setFrameColor(kFrameColor);
    s->setBackColor(kBack);
    s->setValueColor(kValue);
    return s;
}

// Walks n pixels from (x0, y0) in steps of (dx, dy) and counts exact matches. The count says
// nothing about where they lie, so callers also check the pixels at the ends.
int countColor(const OffscreenImage& img, int x0, int y0, int dx, int dy, int n, const CColor& c) {
    int count = 0;
    for (int i = 0; i < n; ++i)
        if (near(img.pixel(x0 + dx * i, y0 + dy * i), c)) ++count;
    return count;
}

struct BarCase {
    float value;
    int expectedPixels;  // the bar spans the inside of the frame × value
};

class SliderBar : public ::testing::TestWithParam<BarCase> {};

// The inside runs from x = 11 to 110, so 0.25 fills 25 pixels, 11 to 35. The count alone would
// also accept a bar growing from the right; the two end pixels settle the direction.
TEST_P(SliderBar, HorizontalBarGrowsFromTheLeftWithTheValue) {
    Scene scene;
    // 102 wide: 100 pixels inside the one-pixel frame.
    auto* slider =
        styledSlider(new CHorizontalSlider(CRect(10, 10, 112, 26), nullptr, 0, 0, 102, nullptr, nullptr));
    slider->setValueNormalized(GetParam().value);
    scene.frame->addView(slider);
    const auto img = scene.render();
    EXPECT_EQ(countColor(img, 11, 18, 1, 0, 100, kValue), GetParam().expectedPixels);
    // At 0 there is no bar to find at the left end, and at 1 no background at the right end, so
    // each end is checked only when it should show its colour.
    if (GetParam().expectedPixels > 0) {
        EXPECT_TRUE(near(img.pixel(11, 18), kValue));
    }
    if (GetParam().expectedPixels < 100) {
        EXPECT_TRUE(near(img.pixel(110, 18), kBack));
    }
    EXPECT_TRUE(near(img.pixel(10, 18), kFrameColor)) << describe(img.pixel(10, 18));
    EXPECT_TRUE(near(img.pixel(111, 18), kFrameColor));
    EXPECT_TRUE(near(img.pixel(60, 10), kFrameColor));
    EXPECT_TRUE(near(img.pixel(9, 18), kPanel));
}

// The inside runs from y = 6 to 105 and is counted upwards from the bottom, hence the step of -1.
// Row 106 is the lower frame line.
TEST_P(SliderBar, VerticalBarGrowsFromTheBottomWithTheValue) {
    Scene scene;
    auto* slider =
        styledSlider(new CVerticalSlider(CRect(20, 5, 36, 107), nullptr, 0, 0, 102, nullptr, nullptr));
    slider->setValueNormalized(GetParam().value);
    scene.frame->addView(slider);
    const auto img = scene.render();
    EXPECT_EQ(countColor(img, 28, 105, 0, -1, 100, kValue), GetParam().expectedPixels);
    if (GetParam().expectedPixels > 0) {
        EXPECT_TRUE(near(img.pixel(28, 105), kValue));
    }
    if (GetParam().expectedPixels < 100) {
        EXPECT_TRUE(near(img.pixel(28, 6), kBack));
    }
    EXPECT_TRUE(near(img.pixel(28, 106), kFrameColor));
}

// Each value runs through both the horizontal and the vertical test; the expected count is the
// value times the 100 inner pixels.
INSTANTIATE_TEST_SUITE_P(Values, SliderBar,
                         ::testing::Values(BarCase{0.f, 0}, BarCase{0.25f, 25}, BarCase{0.5f, 50},
                                           BarCase{0.73f, 73}, BarCase{1.f, 100}));

TEST(LabelDrawing, TextFollowsTheAlignment) {
    struct Case {
        CHoriTxtAlign align;
        const char* name;
    };
    const CRect r(20, 20, 220, 40);
    for (const Case& c : {Case{kLeftText, "left"}, Case{kCenterText, "centre"}, Case{kRightText, "right"}}) {
        Scene scene;
        auto* label = new CTextLabel(r, "Early/Late");
        label->setFont(kNormalFontSmall);
        label->setFontColor(kText);
        // An opaque label would paint its own background and frame, which the search below could
        // take for text.
        label->setTransparency(true);
        label->setHoriAlign(c.align);
        scene.frame->addView(label);
        const auto img = scene.render();
        // Both start outside the label's columns. If no pixel stands out from the panel, maxX
        // stays at -1 and the assertion after the loop reports it.
        int minX = 1000, maxX = -1;
        for (int y = 20; y < 40; ++y)
            for (int x = 20; x < 220; ++x)
                if (!near(img.pixel(x, y), kPanel, 40)) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                }
        ASSERT_GE(maxX, 0) << c.name << ": no text drawn";
        EXPECT_GT(maxX - minX, 40) << c.name;
        // The label covers columns 20 to 219, so left and right text must come within 3 pixels of
        // its edge. For centred text the middle of the drawn extent is compared with 120; dividing
        // by 2.0 keeps the half pixel when the sum is odd.
        switch (c.align) {
            case kLeftText:
                EXPECT_LE(minX, 23) << c.name;
                break;
            case kRightText:
                EXPECT_GE(maxX, 216) << c.name;
                break;
            case kCenterText:
                EXPECT_NEAR((minX + maxX) / 2.0, 120, 3) << c.name;
                break;
        }
    }
}

TEST(LabelDrawing, OpaqueLabelPaintsBackAndFrameTransparentOneOnlyText) {
    Scene scene;
    auto* opaque = new CTextLabel(CRect(10, 10, 110, 30), "");
    opaque->setBackColor(kBack);
    opaque->setFrameColor(kFrameColor);
    auto* transparent = new CTextLabel(CRect(10, 50, 110, 70), "");
    // The background colour is set here too, so finding kPanel in the middle shows that
    // transparency overrides it.
    transparent->setBackColor(kBack);
    transparent->setTransparency(true);
    scene.frame->addView(opaque);
    scene.frame->addView(transparent);
    const auto img = scene.render();
    EXPECT_TRUE(near(img.pixel(10, 10), kFrameColor));
    EXPECT_TRUE(near(img.pixel(109, 29), kFrameColor));
    EXPECT_TRUE(near(img.pixel(50, 20), kBack));
    EXPECT_TRUE(near(img.pixel(50, 60), kPanel));
    EXPECT_TRUE(near(img.pixel(10, 50), kPanel));
}

TEST(OptionMenuDrawing, ShowsTheCurrentEntryOnItsBackground) {
    // The limit of 120 lies between the frame's red of 111 and the text's 221, so the frame can
    // stay inside the scanned area without being counted.
    auto textPixels = [](const OffscreenImage& img) {
        int n = 0;
        for (int y = 10; y < 30; ++y)
            for (int x = 10; x < 150; ++x)
                if (img.pixel(x, y).red > 120) ++n;
        return n;
    };
    auto render = [&](int32_t current) {
        Scene scene;
        auto* menu = new COptionMenu(CRect(10, 10, 150, 30), nullptr, 0);
        menu->addEntry("Ab");
        menu->addEntry("Large Cathedral");
        menu->setFontColor(kText);
        menu->setBackColor(kBack);
        menu->setFrameColor(kFrameColor);
        menu->setFont(kNormalFontSmall);
        menu->setCurrent(current);
        scene.frame->addView(menu);
        // The image is returned by value and outlives the scene, which ends here along with its
        // frame and menu.
        return scene.render();
    };
    const auto narrow = render(0);
    const auto wide = render(1);
    EXPECT_TRUE(near(wide.pixel(10, 10), kFrameColor));
    EXPECT_TRUE(near(wide.pixel(12, 12), kBack));
    EXPECT_GT(textPixels(narrow), 0);
    // The longer entry must leave far more bright pixels, so drawing the first entry whatever the
    // current index would fail.
    EXPECT_GT(textPixels(wide), 4 * textPixels(narrow));
}

TEST(CheckBoxDrawing, CheckMarkAppearsOnlyWhenChecked) {
    auto markPixels = [](float value) {
        Scene scene;
        auto* box = new CCheckBox(CRect(10, 10, 110, 30), nullptr, 0, "Lock");
        box->setFont(kNormalFontSmall);
        box->setFontColor(kText);
        box->setValue(value);
        scene.frame->addView(box);
        const auto img = scene.render();
        int red = 0, white = 0, text = 0;
        for (int y = 10; y < 30; ++y)
            for (int x = 10; x < 110; ++x) {
                const CColor p = img.pixel(x, y);
                if (p.red > 200 && p.green < 80 && p.blue < 80) ++red;
                if (near(p, kWhiteCColor)) ++white;
                // White differs from kText by at most 34 per channel and would pass the tolerance
                // of 60; the limit on x keeps the white box out of the title's count.
                if (x > 30 && near(p, kText, 60)) ++text;
            }
        // These run for both states. They are EXPECT checks because an ASSERT returns without a
        // value, which a lambda returning int does not allow.
        EXPECT_GT(white, 40) << "the box";
        EXPECT_GT(text, 10) << "the title right of the box";
        return red;
    };
    EXPECT_EQ(markPixels(0.f), 0);
    EXPECT_GT(markPixels(1.f), 8);
}

// Off, the off fill and the off title; on, the on fill and the on title; the
// frame round both.
TEST(ToggleButtonDrawing, ShowsItsStateByFillAndTitle) {
    struct Look {
        int offFill = 0, onFill = 0, text = 0;
        CColor corner;
    };
    auto render = [](float value, const char* offTitle, const char* onTitle) {
        Scene scene;
        auto* button = new CToggleButton(CRect(10, 10, 110, 30), nullptr, 0, offTitle, onTitle);
        button->setFont(kNormalFontSmall);
        button->setFontColor(kText);
        button->setOnFontColor(kText);
        button->setFrameColor(kFrameColor);
        button->setOffFillColor(kBack);
        button->setOnFillColor(kValue);
        button->setValue(value);
        scene.frame->addView(button);
        const auto img = scene.render();
        Look look;
        look.corner = img.pixel(10, 10);
        // Leaves out the one-pixel frame, so 98 × 18 = 1764 pixels are examined.
        for (int y = 11; y < 29; ++y)
            for (int x = 11; x < 109; ++x) {
                const CColor p = img.pixel(x, y);
                look.offFill += near(p, kBack);
                look.onFill += near(p, kValue);
                look.text += near(p, kText, 40);
            }
        return look;
    };
    const Look off = render(0.f, "Off", "On");
    const Look on = render(1.f, "Off", "On");
    const Look longOn = render(1.f, "Off", "Frozen solid");
    EXPECT_TRUE(near(off.corner, kFrameColor)) << describe(off.corner);
    EXPECT_TRUE(near(on.corner, kFrameColor)) << describe(on.corner);
    // The fill must cover more than half the inside, 882 pixels, leaving room for the title and
    // its blended edges; the other state's fill must not occur at all.
    EXPECT_GT(off.offFill, 98 * 18 / 2);
    EXPECT_EQ(off.onFill, 0);
    EXPECT_GT(on.onFill, 98 * 18 / 2);
    EXPECT_EQ(on.offFill, 0);
    EXPECT_GT(off.text, 5) << "the off title";
    EXPECT_GT(on.text, 5) << "the on title";
    // Both renders share the off title, so if that were drawn in the on state the two counts would
    // be equal and this would fail.
    EXPECT_GT(longOn.text, 2 * on.text) << "on, the on title is drawn";
}

// The outline from 5 to 35 must colour pixels 5 and 34 but not 4 or 35, so its stroke does not
// straddle the edge. It is added last because the first fill also covers (5, 5). Pixel (15, 15)
// lies in both fills and shows the later one, while (8, 8) lies inside the outline but only in the
// first fill, which shows that stroking leaves the interior alone.
TEST(DrawContext, StrokedRectanglesLieInsideAndChildrenStackInOrder) {
    Scene scene(40, 40);
    struct Outline : CView {
        using CView::CView;
        void draw(CDrawContext* c) override {
            c->setFrameColor(kFrameColor);
            c->setLineWidth(1);
            c->drawRect(getViewSize(), kDrawStroked);
        }
    };
    scene.frame->addView(new guitest::FillView(CRect(0, 0, 20, 20), kBack));
    scene.frame->addView(new guitest::FillView(CRect(10, 10, 30, 30), kValue));
    scene.frame->addView(new Outline(CRect(5, 5, 35, 35)));
    const auto img = scene.render();
    EXPECT_TRUE(near(img.pixel(5, 5), kFrameColor));
    EXPECT_TRUE(near(img.pixel(34, 34), kFrameColor));
    EXPECT_TRUE(near(img.pixel(35, 35), kPanel));
    EXPECT_TRUE(near(img.pixel(4, 4), kBack));
    EXPECT_TRUE(near(img.pixel(15, 15), kValue)) << "later views lie on top";
    EXPECT_TRUE(near(img.pixel(8, 8), kBack));
}

}  // namespace
