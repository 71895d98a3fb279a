// PNG decoding through the platform factory and unscaled, cropped drawing.

#include <gtest/gtest.h>

#include <cmath>

#include "GuiTestSupport.h"
#include "vstgui/offscreen/offscreenimage.h"

using namespace VSTGUI;
using guitest::describe;
using guitest::near;

namespace {

// This colour differs from every patternAt() colour in its blue channel (46 against 200), so an
// exact match tells panel from image.
const CColor kPanel(16, 23, 46);

/// A distinct colour for every pixel of the test image.
CColor patternAt(int x, int y) {
    // The factors keep each channel within a byte for the 20 by 10 image: the last pixel gives 190
    // and 180. From x = 26 or y = 13 the casts would wrap and colours would repeat.
    return CColor(static_cast<uint8_t>(10 * x), static_cast<uint8_t>(20 * y), 200);
}

// Draws its bitmap at the view's top left, at image offset (0, 0). draw() uses the pointer without
// a check, so the view has to be given an image that decoded.
class ImageView : public CView {
public:
    ImageView(const CRect& r, SharedPointer<CBitmap> b) : CView(r), bitmap(std::move(b)) {}
    void draw(CDrawContext* context) override { bitmap->draw(context, getViewSize(), CPoint(0, 0), 1.f); }
    SharedPointer<CBitmap> bitmap;
};

SharedPointer<CBitmap> decode(const std::vector<uint8_t>& png) {
    auto platform =
        getPlatformFactory().createBitmapFromMemory(png.data(), static_cast<uint32_t>(png.size()));
    // owned() takes over the reference that new created instead of adding one, so the bitmap goes
    // away with its last SharedPointer.
    return platform ? owned(new CBitmap(platform)) : nullptr;
}

TEST(Bitmap, DecodesPNGBytesAtTheirPixelSize) {
    auto bitmap = decode(guitest::makePNG(20, 10, patternAt));
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->getWidth(), 20);
    EXPECT_EQ(bitmap->getHeight(), 10);
}

TEST(Bitmap, BytesThatAreNotAWholePNGGiveNothing) {
    auto png = guitest::makePNG(20, 10, patternAt);
    // Half the file still begins with the PNG signature, so only reading further can show that it
    // is incomplete; the garbage below already fails at the signature.
    const std::vector<uint8_t> truncated(png.begin(), png.begin() + static_cast<long>(png.size() / 2));
    const std::vector<uint8_t> garbage(64, 0x42);
    const auto& factory = getPlatformFactory();
    EXPECT_FALSE(factory.createBitmapFromMemory(truncated.data(), static_cast<uint32_t>(truncated.size())));
    EXPECT_FALSE(factory.createBitmapFromMemory(garbage.data(), static_cast<uint32_t>(garbage.size())));
    EXPECT_FALSE(factory.createBitmapFromMemory(png.data(), 0));
    EXPECT_FALSE(factory.createBitmapFromMemory(nullptr, 100));
}

TEST(Bitmap, DrawsUnscaledAtTheTopLeftAndCroppedToTheRectangle) {
    struct Case {
        CRect rect;
        const char* name;
    };
    for (const Case& c :
         {Case{CRect(5, 4, 15, 11), "smaller: cropped"}, Case{CRect(5, 4, 45, 34), "larger: no scaling"},
          Case{CRect(5.4, 4.3, 27.6, 16.2), "fractional edges: whole pixels"}}) {
        CFrame* frame = new CFrame(CRect(0, 0, 60, 40), nullptr);
        frame->setBackgroundColor(kPanel);
        auto* view = new ImageView(c.rect, decode(guitest::makePNG(20, 10, patternAt)));
        view->setTransparency(true);
        frame->addView(view);
        const auto img = renderOffscreen(frame);
        // The frame goes, and its view with it, before any pixel is checked, so the image must not
        // depend on either.
        frame->forget();

        // Edges round to the nearest pixel: in the fractional case 5.4 becomes 5 and 27.6 becomes
        // 28, which leaves 23 columns, and the image's own 20 are the limit. In the cropped case
        // 15 - 5 leaves 10 columns and 11 - 4 leaves 7 rows.
        const int left = static_cast<int>(std::lround(c.rect.left)),
                  top = static_cast<int>(std::lround(c.rect.top));
        const int visibleW = std::min(20, static_cast<int>(std::lround(c.rect.right)) - left);
        const int visibleH = std::min(10, static_cast<int>(std::lround(c.rect.bottom)) - top);
        for (int y = 0; y < visibleH; ++y)
            for (int x = 0; x < visibleW; ++x)
                ASSERT_TRUE(near(img.pixel(left + x, top + y), patternAt(x, y)))
                    << c.name << " at image pixel " << x << "," << y << ": "
                    << describe(img.pixel(left + x, top + y));
        // Outside the rectangle, and inside it beyond the image, the panel shows.
        EXPECT_TRUE(near(img.pixel(left - 1, top), kPanel)) << c.name;
        // Rounding up and adding one keeps the probe clear of an edge column that might be partly
        // covered: 27.6 gives 29.
        EXPECT_TRUE(near(img.pixel(static_cast<int>(std::ceil(c.rect.right)) + 1, top), kPanel)) << c.name;
        // The image ends at column left + 19, so left + 21 lies past it but still inside a
        // rectangle wider than 21. The fractional case, 22.2 wide, qualifies too.
        if (c.rect.getWidth() > 21) {
            EXPECT_TRUE(near(img.pixel(left + 21, top + 2), kPanel)) << c.name;
        }
        if (c.rect.getHeight() > 11) {
            EXPECT_TRUE(near(img.pixel(left + 2, top + 11), kPanel)) << c.name;
        }
    }
}

}  // namespace
