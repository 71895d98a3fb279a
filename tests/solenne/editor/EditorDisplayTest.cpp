// How the editor looks on the screen: one-pixel lines that are one crisp pixel
// in their palette colour, and the whole editor scaled for high-resolution
// screens, by the host's factor or by the desktop's Xft.dpi.

#ifdef _WIN32
#include <wincodec.h>
#include <windows.h>
#else
#include <cairo.h>
#include <xcb/xcb.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iostream>
#include <string>

#include "EditorFixture.h"
#include "framework_editor/EditorPalette.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"

using namespace Steinberg;
using editortest::rgb;

namespace {

uint32_t rgbOf(const VSTGUI::CColor& c) { return rgb(c.red, c.green, c.blue); }

#ifndef _WIN32
// Sets the root window's RESOURCE_MANAGER text (as xrdb does); empty removes it.
void setServerResources(const std::string& text) {
    int screenNumber = 0;
    xcb_connection_t* conn = xcb_connect(nullptr, &screenNumber);
    ASSERT_FALSE(xcb_connection_has_error(conn));
    auto it = xcb_setup_roots_iterator(xcb_get_setup(conn));
    for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
    if (text.empty()) {
        xcb_delete_property(conn, it.data->root, XCB_ATOM_RESOURCE_MANAGER);
    } else {
        xcb_change_property(conn, XCB_PROP_MODE_REPLACE, it.data->root, XCB_ATOM_RESOURCE_MANAGER,
                            XCB_ATOM_STRING, 8, static_cast<uint32_t>(text.size()), text.data());
    }
    std::free(xcb_get_input_focus_reply(conn, xcb_get_input_focus(conn), nullptr));
    xcb_disconnect(conn);
}
#endif

// Each 2 x 2 block of `big` averaged against the pixel of `small` it covers:
// the mean absolute difference per channel, 0 to 255.
double meanDifferenceDownsampled(const vsthost::WindowImage& small, const vsthost::WindowImage& big) {
    double total = 0;
    for (int y = 0; y < small.height; ++y) {
        for (int x = 0; x < small.width; ++x) {
            for (int shift : {16, 8, 0}) {
                double sum = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx) sum += (big.at(2 * x + dx, 2 * y + dy) >> shift) & 0xff;
                total += std::fabs(sum / 4 - ((small.at(x, y) >> shift) & 0xff));
            }
        }
    }
    return total / (3.0 * small.width * small.height);
}

using EditorDisplay = editortest::EditorTest;

// Every one-pixel line of the face is one row or column of pixels in exactly
// its colour, not two rows at half strength: the window's border on all four
// sides, and the pad's grid.
TEST_F(EditorDisplay, OnePixelLinesAreOneCrispPixelInTheirColour) {
    ASSERT_TRUE(openEditor());
    const vsthost::WindowImage image = capture();
    const uint32_t frame = rgbOf(quorelle::kColorFrame);
    const uint32_t background = rgbOf(quorelle::kColorBackground);
    const int right = image.width - 1, bottom = image.height - 1;
    // Spots along each border where nothing else is drawn next to it.
    for (int y : {5, 300, bottom - 5}) {
        EXPECT_EQ(image.at(0, y), frame) << "left border at y " << y;
        EXPECT_EQ(image.at(right, y), frame) << "right border at y " << y;
        EXPECT_EQ(image.at(1, y), background) << "inside the left border at y " << y;
        EXPECT_EQ(image.at(right - 1, y), background) << "inside the right border at y " << y;
    }
    for (int x : {5, 60, right - 60}) {
        EXPECT_EQ(image.at(x, 0), frame) << "top border at x " << x;
        EXPECT_EQ(image.at(x, bottom), frame) << "bottom border at x " << x;
        EXPECT_EQ(image.at(x, 1), background) << "inside the top border at x " << x;
        EXPECT_EQ(image.at(x, bottom - 1), background) << "inside the bottom border at x " << x;
    }

    // Down a column through the pad's middle of a cell: seven grid rows, each
    // one pixel high, in the grid colour; everything else between the pad's
    // borders is the pad's background or the puck.
    const VSTGUI::CRect pad = quorelle::toPixelRect(78, 161, 253, 134);
    const int x = static_cast<int>(pad.left + pad.getWidth() / 16);
    const uint32_t grid = rgbOf(quorelle::kColorPadGrid);
    const uint32_t padBack = rgbOf(quorelle::kColorPadBack);
    int gridRows = 0;
    for (int y = static_cast<int>(std::ceil(pad.top)) + 1; y < static_cast<int>(pad.bottom) - 1; ++y) {
        const uint32_t p = image.at(x, y);
        if (p == grid) {
            ++gridRows;
            EXPECT_NE(image.at(x, y + 1), grid) << "a grid line two pixels high at y " << y;
        } else {
            EXPECT_EQ(p, padBack) << "a blended pixel at (" << x << ", " << y << ")";
        }
    }
    EXPECT_EQ(gridRows, 7);
}

// A host on a high-resolution screen gives the view its scale factor before it
// asks the size: the editor then is twice as large and looks the same, only
// sharper (its pictures come from versions made at twice the size).
TEST_F(EditorDisplay, AtTheHostsScaleTwoTheEditorIsTwiceAsLargeAndLooksTheSame) {
    ASSERT_TRUE(openEditor());
    const vsthost::WindowImage normal = capture();
    closeEditor();

    IPtr<IPlugView> big = owned(controller->controller()->createView("editor"));
    ASSERT_TRUE(big);
    FUnknownPtr<IPlugViewContentScaleSupport> scaling(big);
    ASSERT_TRUE(scaling);
    EXPECT_EQ(scaling->setContentScaleFactor(0.0f), kInvalidArgument);
    std::string error;
    auto window = vsthost::HostWindow::open(big.get(), error, 2.0);
    ASSERT_TRUE(window) << error;
    EXPECT_EQ(window->width(), 1776);
    EXPECT_EQ(window->height(), 1200);
    window->runFor(std::chrono::milliseconds(300));
    const vsthost::WindowImage doubled = window->capture();
    ASSERT_EQ(doubled.width, 1776);
    EXPECT_LT(meanDifferenceDownsampled(normal, doubled), 6.0);
    // Drawn at twice the size, the border is two device pixels wide.
    const uint32_t frame = rgbOf(quorelle::kColorFrame);
    EXPECT_EQ(doubled.at(1, 600), frame);
    EXPECT_EQ(doubled.at(1774, 600), frame);
    EXPECT_EQ(doubled.at(2, 600), rgbOf(quorelle::kColorBackground));

    // A new factor while open: the view asks the host for its new size;
    // factors beyond 4 are taken as 4.
    ASSERT_EQ(scaling->setContentScaleFactor(1.5f), kResultTrue);
    EXPECT_EQ(window->requestedSize().getWidth(), 1332);
    EXPECT_EQ(window->requestedSize().getHeight(), 900);
    ASSERT_EQ(scaling->setContentScaleFactor(9.0f), kResultTrue);
    EXPECT_EQ(window->requestedSize().getWidth(), 3552);
    window->detach();
}

// Without a factor from the host the editor follows the desktop's setting:
#ifdef _WIN32
// The Linux build's picture of the editor, decoded by the imaging component;
// an empty image when there is none.
vsthost::WindowImage readPng(const wchar_t* path) {
    vsthost::WindowImage image;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IWICImagingFactory* factory = nullptr;
    IWICBitmapDecoder* decoder = nullptr;
    IWICBitmapFrameDecode* frame = nullptr;
    IWICFormatConverter* converter = nullptr;
    UINT w = 0, h = 0;
    if (SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IWICImagingFactory, reinterpret_cast<void**>(&factory))) &&
        SUCCEEDED(factory->CreateDecoderFromFilename(path, nullptr, GENERIC_READ,
                                                     WICDecodeMetadataCacheOnLoad, &decoder)) &&
        SUCCEEDED(decoder->GetFrame(0, &frame)) && SUCCEEDED(factory->CreateFormatConverter(&converter)) &&
        SUCCEEDED(converter->Initialize(frame, GUID_WICPixelFormat32bppBGR, WICBitmapDitherTypeNone, nullptr,
                                        0.0, WICBitmapPaletteTypeCustom)) &&
        SUCCEEDED(converter->GetSize(&w, &h))) {
        image.width = static_cast<int>(w);
        image.height = static_cast<int>(h);
        image.pixels.resize(static_cast<size_t>(w) * h);
        if (FAILED(converter->CopyPixels(nullptr, w * 4, w * h * 4,
                                         reinterpret_cast<BYTE*>(image.pixels.data()))))
            image = vsthost::WindowImage();
        for (uint32_t& p : image.pixels) p &= 0xffffff;
    }
    for (IUnknown* object : std::initializer_list<IUnknown*>{converter, frame, decoder, factory})
        if (object) object->Release();
    return image;
}

// The same face as on Linux, pixel for pixel, except the glyphs: DirectWrite
// and pango place and smooth text differently. Where there is no text (the
// logo, the sliders, the level meters, the pad with its grid and puck) the
// two pictures are equal, and the pixels that differ are few.
TEST_F(EditorDisplay, LooksLikeTheLinuxEditorButForTheGlyphs) {
    using namespace editortest::face;
    const vsthost::WindowImage linux = readPng(SOLENNE_LINUX_SNAPSHOT);
    if (linux.width == 0) GTEST_SKIP() << "no Linux build's snapshot to compare with";
    ASSERT_TRUE(openEditor());
    const vsthost::WindowImage windows = capture();
    ASSERT_EQ(windows.width, linux.width);
    ASSERT_EQ(windows.height, linux.height);
    int differing = 0, largest = 0;
    for (int y = 0; y < linux.height; ++y)
        for (int x = 0; x < linux.width; ++x) {
            const uint32_t a = linux.at(x, y), b = windows.at(x, y);
            if (a == b) continue;
            ++differing;
            for (int shift : {16, 8, 0})
                largest = std::max(largest, std::abs(static_cast<int>((a >> shift) & 0xff) -
                                                     static_cast<int>((b >> shift) & 0xff)));
        }
    const editortest::Box withoutText[] = {
        {8, 2, 81, 36},  // the logo
        kPreDelaySlider,
        kReverbTimeSlider,
        kMasterMixSlider,
        kLevelL,
        kLevelR,
        kPad,
        columnSlider(0),
        columnSlider(1),
        columnSlider(2),
        columnSlider(3),
        columnSlider(kDuckingRow),
    };
    for (const editortest::Box& box : withoutText) {
        const VSTGUI::CRect r = quorelle::toPixelRect(box.x, box.y, box.w, box.h);
        int inside = 0;
        for (int y = static_cast<int>(std::ceil(r.top)); y < static_cast<int>(r.bottom); ++y)
            for (int x = static_cast<int>(std::ceil(r.left)); x < static_cast<int>(r.right); ++x)
                inside += linux.at(x, y) != windows.at(x, y);
        EXPECT_EQ(inside, 0) << "pixels that differ in the box at (" << box.x << ", " << box.y << ")";
    }
    const double share = static_cast<double>(differing) / (linux.width * linux.height);
    std::cout << "pixels that differ from the Linux picture: " << differing << " (" << 100 * share
              << " %), largest channel difference " << largest << "\n";
    RecordProperty("differing_pixels", differing);
    EXPECT_LT(share, 0.04);
}
#endif

#ifndef _WIN32
// A PNG file's pixels; an empty image when it cannot be read.
vsthost::WindowImage readPngFile(const std::string& path) {
    vsthost::WindowImage image;
    cairo_surface_t* picture = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(picture) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_flush(picture);
        image.width = cairo_image_surface_get_width(picture);
        image.height = cairo_image_surface_get_height(picture);
        const unsigned char* data = cairo_image_surface_get_data(picture);
        const int stride = cairo_image_surface_get_stride(picture);
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                image.pixels.push_back(reinterpret_cast<const uint32_t*>(data + y * stride)[x] & 0xffffff);
    }
    cairo_surface_destroy(picture);
    return image;
}

// The face of the ten parameters is as it was before the column beside it
// came, pixel for pixel: the left 631 x 600 of the editor against the
// picture of that editor (tests/fixtures/editor-face-631x600.png). Only the
// border moved: where its right-hand side was, at x 630, is the panel's
// background now, and it runs down the new right edge instead.
TEST_F(EditorDisplay, TheTenParametersFaceIsAsItWasPixelForPixel) {
    const vsthost::WindowImage before =
        readPngFile(SOLENNE_SOURCE_DIR "/tests/fixtures/editor-face-631x600.png");
    ASSERT_EQ(before.width, 631);
    ASSERT_EQ(before.height, 600);
    ASSERT_TRUE(openEditor());
    const vsthost::WindowImage now = capture();
    ASSERT_EQ(now.height, before.height);
    ASSERT_GE(now.width, before.width);
    const int oldRight = before.width - 1;
    int differing = 0;
    std::string first;
    for (int y = 0; y < before.height; ++y)
        for (int x = 0; x < oldRight; ++x)
            if (before.at(x, y) != now.at(x, y) && ++differing <= 5)
                first += " (" + std::to_string(x) + ", " + std::to_string(y) + ")";
    EXPECT_EQ(differing, 0) << "pixels that differ, the first at" << first;

    const uint32_t frame = rgbOf(quorelle::kColorFrame);
    const uint32_t background = rgbOf(quorelle::kColorBackground);
    int oldBorder = 0, nowBackground = 0;
    for (int y = 1; y < before.height - 1; ++y) {
        oldBorder += before.at(oldRight, y) == frame;
        nowBackground += now.at(oldRight, y) == background;
    }
    EXPECT_EQ(oldBorder, before.height - 2) << "the old right-hand border";
    EXPECT_EQ(nowBackground, before.height - 2) << "the panel where the old border was";
    EXPECT_EQ(now.at(oldRight, 0), frame) << "the top border goes on";
    EXPECT_EQ(now.at(oldRight, before.height - 1), frame) << "the bottom border goes on";
}

// Xft.dpi 192 is twice the 96 of an ordinary screen.
TEST_F(EditorDisplay, WithoutAHostFactorTheDesktopsDpiScalesTheEditor) {
    setServerResources("Xft.antialias:\t1\nXft.dpi:\t192\nXft.hinting:\t1\n");
    IPtr<IPlugView> view = owned(controller->controller()->createView("editor"));
    ViewRect size;
    ASSERT_EQ(view->getSize(&size), kResultTrue);
    EXPECT_EQ(size.getWidth(), 1776);
    EXPECT_EQ(size.getHeight(), 1200);
    std::string error;
    auto window = vsthost::HostWindow::open(view.get(), error);
    ASSERT_TRUE(window) << error;
    EXPECT_EQ(window->width(), 1776);
    window->detach();
    setServerResources("");
}

// The tool writes the scaled picture when asked, whole also where the screen
// is smaller than the picture, and on a server that resets when its last
// client goes (xvfb-run's, started afresh for each run).
TEST(EditorSnapshot, TheToolWritesThePictureAtScaleTwoOnAnyScreen) {
    const std::string out = testing::TempDir() + "solenne-snapshot-2x.png";
    const std::string tool = std::string("'") + SOLENNE_CLI + "' editor --plugin '" + SOLENNE_TEST_BUNDLE +
                             "' --snapshot '" + out + "' --scale 2";
    struct Case {
        const char* what;
        std::string command;
    };
    const Case cases[] = {
        {"this test's screen", tool},
        {"a 1024 x 768 screen that resets, first run", "xvfb-run -a -s '-screen 0 1024x768x24' " + tool},
        {"a 1024 x 768 screen that resets, second run", "xvfb-run -a -s '-screen 0 1024x768x24' " + tool},
        {"a 1024 x 768 screen that resets, third run", "xvfb-run -a -s '-screen 0 1024x768x24' " + tool},
    };
    for (const Case& c : cases) {
        std::remove(out.c_str());
        ASSERT_EQ(std::system(c.command.c_str()), 0) << c.what << ": " << c.command;
        cairo_surface_t* picture = cairo_image_surface_create_from_png(out.c_str());
        ASSERT_EQ(cairo_surface_status(picture), CAIRO_STATUS_SUCCESS) << c.what;
        EXPECT_EQ(cairo_image_surface_get_width(picture), 1776) << c.what;
        EXPECT_EQ(cairo_image_surface_get_height(picture), 1200) << c.what;
        // The corner beyond a 1024 x 768 screen shows the editor, not black.
        cairo_surface_flush(picture);
        const unsigned char* data = cairo_image_surface_get_data(picture);
        const int stride = cairo_image_surface_get_stride(picture);
        int drawn = 0;
        for (int y = 1100; y < 1200; ++y)
            for (int x = 1674; x < 1776; ++x)
                drawn += (reinterpret_cast<const uint32_t*>(data + y * stride)[x] & 0xffffff) != 0;
        EXPECT_GT(drawn, 100 * 102 / 2) << c.what;
        cairo_surface_destroy(picture);
    }
    std::remove(out.c_str());
}

// With PreDelay Sync on, the picture shows the pre-delay at the tempo given:
// 120 when none is, another time (and so other pixels) at 90.
TEST(EditorSnapshot, TheToolShowsTheSyncedPreDelayAtTheTempoGiven) {
    const auto picture = [](const std::string& tempo) {
        const std::string out = testing::TempDir() + "solenne-snapshot-tempo.png";
        std::remove(out.c_str());
        const std::string command = std::string("'") + SOLENNE_CLI + "' editor --plugin '" +
                                    SOLENNE_TEST_BUNDLE +
                                    "' --scale 1 --set 'PreDelay Sync=1/8' --snapshot '" + out + "' " + tempo;
        std::string pixels;
        if (std::system(command.c_str()) != 0) return pixels;
        cairo_surface_t* image = cairo_image_surface_create_from_png(out.c_str());
        if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
            cairo_surface_flush(image);
            const auto* data = reinterpret_cast<const char*>(cairo_image_surface_get_data(image));
            pixels.assign(data, static_cast<std::size_t>(cairo_image_surface_get_stride(image)) *
                                    static_cast<std::size_t>(cairo_image_surface_get_height(image)));
        }
        cairo_surface_destroy(image);
        std::remove(out.c_str());
        return pixels;
    };
    const std::string none = picture("");
    const std::string at120 = picture("--tempo 120");
    const std::string at90 = picture("--tempo 90");
    ASSERT_FALSE(none.empty());
    ASSERT_FALSE(at90.empty());
    EXPECT_TRUE(at120 == none) << "120 BPM is the tempo without one";
    EXPECT_FALSE(at90 == none) << "the pre-delay at 90 BPM looks like the one at 120";
}

#endif

}  // namespace
