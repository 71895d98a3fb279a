// The editor's embedded images: the table's rows, the pictures in the PNG
// files, and findImage's lookup. Everything is decoded in memory; no display
// is needed.

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework_editor/ImageResource.h"
#include "solenne_editor/SolenneImageSet.h"
#include "solenne_editor/SolenneImages.h"
#include "vstgui/cview.h"
#include "vstgui/offscreen/offscreenimage.h"

using quorelle::findImage;
using quorelle::ImageResource;
using quorelle::solenne::kSolenneImages;

namespace {

using namespace quorelle::solenne::images;

// to_string turns the channels into numbers; streamed directly, 8-bit values would come out as
// characters.
std::string describe(const Rgb& c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

constexpr Rgb kNavy = kLogoField;
constexpr Rgb kWhite = kLetteringWhite;

/// The table's rows in their order.
const auto& kRows = kPictures;

/// The row of the Solenne table with this name, found without findImage.
const ImageResource& rowNamed(const char* name) {
    // The table carries no length: a row whose name is null ends it.
    for (const ImageResource* r = kSolenneImages; r->name; ++r)
        if (std::strcmp(r->name, name) == 0) return *r;
    // Static, so the returned reference stays valid. The failure recorded here does not stop the
    // caller, which goes on with an empty row: null data and size 0.
    static const ImageResource kNone{nullptr, nullptr, 0};
    ADD_FAILURE() << "no row " << name;
    return kNone;
}

/// A PNG decoded by cairo, pixel by pixel.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> argb;  // premultiplied; equal to straight colour when opaque

    // Alpha is the top byte of the 32-bit pixel.
    int alpha(int x, int y) const { return static_cast<int>(argb[index(x, y)] >> 24); }
    Rgb at(int x, int y) const {
        // Takes the colour bytes as stored, without dividing by alpha, so the result is the true
        // colour just for opaque pixels. For example 0xff102030 gives (16, 32, 48).
        const uint32_t p = argb[index(x, y)];
        return {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p)};
    }

private:
    size_t index(int x, int y) const {
        // Rows lie one after another without padding: in a picture 32 wide, (3, 2) is element 67.
        // The coordinates are not checked, so callers must stay inside width and height.
        return static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
    }
};

// A read position over borrowed bytes; the row's data must outlive it. pos never exceeds size, and
// the reading function depends on that.
struct Reader {
    const unsigned char* data;
    size_t size;
    size_t pos;
};

cairo_status_t readFromMemory(void* closure, unsigned char* out, unsigned int length) {
    auto* r = static_cast<Reader*>(closure);
    // Cairo wants exactly length bytes, so a short rest is an error, which is how a truncated file
    // is noticed. Since pos is at most size, the subtraction cannot wrap, while pos + length
    // might.
    if (length > r->size - r->pos) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, r->data + r->pos, length);
    r->pos += length;
    return CAIRO_STATUS_SUCCESS;
}

// Decodes one row into out and returns false if cairo rejects the bytes, in which case out is left
// as it was. The pixels are copied, so nothing in out depends on the cairo surface afterwards.
bool decode(const ImageResource& row, Pixels& out) {
    Reader reader{row.data, static_cast<size_t>(row.size), 0};
    cairo_surface_t* s = cairo_image_surface_create_from_png_stream(readFromMemory, &reader);
    // On failure cairo still returns a surface object that carries the error. It is not null and
    // has to be destroyed like a good one.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return false;
    }
    // An RGBA file with all pixels opaque may come back as RGB24: read it as opaque then.
    const bool hasAlpha = cairo_image_surface_get_format(s) == CAIRO_FORMAT_ARGB32;
    out.width = cairo_image_surface_get_width(s);
    out.height = cairo_image_surface_get_height(s);
    out.argb.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
    // Cairo requires a flush before a surface's memory is read directly, so that pending drawing
    // has reached it.
    cairo_surface_flush(s);
    const unsigned char* base = cairo_image_surface_get_data(s);
    // The distance between rows in bytes, which may exceed four times the width. Rows are
    // therefore located by stride in the source and packed tightly in the copy.
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < out.height; ++y) {
        const auto* line = reinterpret_cast<const uint32_t*>(base + y * stride);
        for (int x = 0; x < out.width; ++x)
            out.argb[static_cast<size_t>(y * out.width + x)] = hasAlpha ? line[x] : (line[x] | 0xff000000u);
    }
    cairo_surface_destroy(s);
    return true;
}

// PNG stores its integers with the highest byte first, so the bytes 0, 0, 0, 13 give 13. Each byte
// is widened before shifting; a plain int could overflow when a byte of 128 or more moves up by
// 24.
uint32_t bigEndian32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// --- The pictures -----------------------------------------------------------

/// A picture without lettering: its background, then its fills over it.
struct HardEdgedPicture {
    const char* name;
    const Picture* picture;

    // Later fills paint over earlier ones, so the last rectangle that contains the pixel decides.
    // All four edges belong to the rectangle: left 2 and right 5 cover four columns.
    Rgb expected(int x, int y) const {
        Rgb c = picture->background;
        for (int k = 0; k < picture->fillCount; ++k) {
            const Fill& f = picture->fills[k];
            if (x >= f.left && x <= f.right && y >= f.top && y <= f.bottom) c = f.colour;
        }
        return c;
    }
};

const std::vector<HardEdgedPicture>& hardEdgedPictures() {
    // Built on the first call and shared afterwards. The entries point into kPictures, which lives
    // as long as the program. Pictures with lettering are left out because antialiased letters
    // cannot be described by rectangles.
    static const std::vector<HardEdgedPicture> pictures = [] {
        std::vector<HardEdgedPicture> out;
        for (const Picture& p : kPictures)
            if (!p.lettering) out.push_back({p.name, &p});
        return out;
    }();
    return pictures;
}

/// Where a colour lies between the navy field (0) and white (1), channel by channel.
struct Blend {
    double r, g, b;
    // How much of the pixel the lettering covers: 0 is bare field, 1 solid white.
    double mean() const { return (r + g + b) / 3; }
    // The distance between the channels' results. A true mix of the two colours moves all channels
    // by the same share, so this stays near 0; a tint drives them apart.
    double spread() const { return std::max({r, g, b}) - std::min({r, g, b}); }
};

// Each channel is measured against its own distance from navy to white, so navy must be below
// white in all three. Nothing is clamped: a channel darker than navy comes out negative, which the
// lettering test uses to catch foreign colours.
Blend blendOf(const Rgb& c) {
    return {(c.r - kNavy.r) / double(kWhite.r - kNavy.r), (c.g - kNavy.g) / double(kWhite.g - kNavy.g),
            (c.b - kNavy.b) / double(kWhite.b - kNavy.b)};
}

struct Box {
    // Starts inside out, with the minimum far right and the maximum at -1, so the first added
    // pixel sets all four sides. Coordinates must therefore stay below 1 << 20.
    int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
    void add(int x, int y) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
    bool empty() const { return x1 < x0; }
    // Both ends are included, hence the + 1: columns 3 to 5 are three wide.
    int width() const { return x1 - x0 + 1; }
    int height() const { return y1 - y0 + 1; }
    // The middle in pixel-edge coordinates. Columns 3 to 5 span 3.0 to 6.0, so their centre is
    // 4.5, directly comparable with half the picture's width.
    double centreX() const { return (x0 + x1 + 1) / 2.0; }
    double centreY() const { return (y0 + y1 + 1) / 2.0; }
};

/// Draws a bitmap unscaled at its top-left corner.
class BitmapView : public VSTGUI::CView {
public:
    BitmapView(const VSTGUI::CRect& r, VSTGUI::SharedPointer<VSTGUI::CBitmap> b)
        : CView(r), bitmap(std::move(b)) {}
    void draw(VSTGUI::CDrawContext* context) override {
        bitmap->draw(context, getViewSize());
        // Marks the view as painted, which an overridden draw has to do itself.
        setDirty(false);
    }

private:
    VSTGUI::SharedPointer<VSTGUI::CBitmap> bitmap;
};

// --- The Solenne table ------------------------------------------------------

TEST(SolenneImages, TableListsTheSevenImagesInOrderThenTheEndRow) {
    // Declared outside the loop because the checks after it use the final index to look at the end
    // row.
    size_t i = 0;
    for (; i < std::size(kRows); ++i) {
        // Fatal, so a table that is too short stops the test at its end row instead of being read
        // beyond it.
        ASSERT_NE(kSolenneImages[i].name, nullptr) << "row " << i;
        EXPECT_STREQ(kSolenneImages[i].name, kRows[i].name) << "row " << i;
        EXPECT_NE(kSolenneImages[i].data, nullptr) << kRows[i].name;
        EXPECT_GT(kSolenneImages[i].size, 0u) << kRows[i].name;
    }
    EXPECT_EQ(kSolenneImages[i].name, nullptr);
    EXPECT_EQ(kSolenneImages[i].data, nullptr);
    EXPECT_EQ(kSolenneImages[i].size, 0u);
}

TEST(SolenneImages, EveryNameDecodesToItsSize) {
    for (const Picture& expected : kRows) {
        SCOPED_TRACE(expected.name);
        auto bitmap = findImage(kSolenneImages, expected.name);
        ASSERT_TRUE(bitmap);
        EXPECT_EQ(bitmap->getWidth(), expected.width);
        EXPECT_EQ(bitmap->getHeight(), expected.height);
        // The caller holds the only reference.
        EXPECT_EQ(bitmap->getNbReference(), 1);
    }
}

TEST(SolenneImages, RowsHoldTheResourceFilesByteForByte) {
    for (const Picture& expected : kRows) {
        SCOPED_TRACE(expected.name);
        const std::string path = std::string(SOLENNE_IMAGE_DIR) + "/" + expected.file + ".png";
        // Binary mode keeps line-ending bytes as they are; translating them would spoil the
        // comparison on some platforms.
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in) << path;
        // The extra parentheses around the first iterator keep the compiler from reading this as a
        // function declaration.
        const std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)),
                                              std::istreambuf_iterator<char>());
        const ImageResource& row = rowNamed(expected.name);
        // Has to be fatal: memcmp below reads file.size() bytes from the row and would run past a
        // shorter one.
        ASSERT_EQ(row.size, file.size());
        EXPECT_EQ(std::memcmp(row.data, file.data(), file.size()), 0);
    }
}

TEST(SolenneImages, EveryFileIsAnOpaqueEightBitRgbaPngWithoutInterlacing) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    for (const Picture& expected : kRows) {
        SCOPED_TRACE(expected.name);
        const ImageResource& row = rowNamed(expected.name);
        // The fixed start of a PNG: 8 bytes of signature, 4 of length, 4 of chunk type, 13 of
        // header data and 4 of checksum make 33. The offsets used below all lie within it.
        ASSERT_GE(row.size, 33u);
        const unsigned char* p = row.data;
        EXPECT_EQ(std::memcmp(p, kSignature, 8), 0) << "PNG signature";
        EXPECT_EQ(bigEndian32(p + 8), 13u) << "IHDR length";
        EXPECT_EQ(std::memcmp(p + 12, "IHDR", 4), 0) << "first chunk";
        EXPECT_EQ(bigEndian32(p + 16), uint32_t(expected.width));
        EXPECT_EQ(bigEndian32(p + 20), uint32_t(expected.height));
        EXPECT_EQ(p[24], 8) << "bit depth";
        EXPECT_EQ(p[25], 6) << "colour type (RGBA)";
        EXPECT_EQ(p[26], 0) << "compression";
        EXPECT_EQ(p[27], 0) << "filter";
        EXPECT_EQ(p[28], 0) << "interlace";

        Pixels pixels;
        ASSERT_TRUE(decode(row, pixels));
        // The header just says that the file has an alpha channel; whether each pixel is opaque
        // can be seen after decoding alone.
        int translucent = 0;
        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x)
                if (pixels.alpha(x, y) != 255) ++translucent;
        EXPECT_EQ(translucent, 0);
    }
}

TEST(SolenneImages, HardEdgedPicturesMatchTheirRectanglesPixelForPixel) {
    for (const HardEdgedPicture& picture : hardEdgedPictures()) {
        SCOPED_TRACE(picture.name);
        Pixels pixels;
        ASSERT_TRUE(decode(rowNamed(picture.name), pixels));
        // The sizes must match first, since the expected colours are worked out in the picture's
        // own coordinates.
        ASSERT_EQ(pixels.width, picture.picture->width);
        ASSERT_EQ(pixels.height, picture.picture->height);
        int wrong = 0;
        for (int y = 0; y < pixels.height; ++y) {
            for (int x = 0; x < pixels.width; ++x) {
                const Rgb want = picture.expected(x, y);
                const Rgb got = pixels.at(x, y);
                if (got == want) continue;
                // All wrong pixels are counted but the first five reported, so a shifted picture
                // does not flood the log with thousands of messages.
                if (++wrong <= 5)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << describe(got) << ", expected "
                                  << describe(want);
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

class Logo : public ::testing::Test {
protected:
    // If the logo does not decode, the fatal failure skips the test body, so the tests below can
    // index pixels freely.
    void SetUp() override { ASSERT_TRUE(decode(rowNamed("solenne_101"), pixels)); }
    Pixels pixels;
};

TEST_F(Logo, FieldIsNavyAtTheCornersAndEdges) {
    ASSERT_EQ(pixels.width, 149);
    ASSERT_EQ(pixels.height, 69);
    // The whole outermost ring is checked, so lettering that touches an edge is caught as well as
    // a wrong field colour.
    for (int x = 0; x < pixels.width; ++x) {
        EXPECT_EQ(pixels.at(x, 0), kNavy) << "top, x " << x;
        EXPECT_EQ(pixels.at(x, pixels.height - 1), kNavy) << "bottom, x " << x;
    }
    for (int y = 0; y < pixels.height; ++y) {
        EXPECT_EQ(pixels.at(0, y), kNavy) << "left, y " << y;
        EXPECT_EQ(pixels.at(pixels.width - 1, y), kNavy) << "right, y " << y;
    }
}

TEST_F(Logo, LetteringIsWhiteBlendedOnlyTowardsTheNavyField) {
    int white = 0;
    int offLine = 0;
    for (int y = 0; y < pixels.height; ++y) {
        for (int x = 0; x < pixels.width; ++x) {
            const Rgb c = pixels.at(x, y);
            if (c == kWhite) ++white;
            // The channels may differ by 0.03 to allow for rounding to 8 bits. Blends of 0.5, 0.5
            // and 0.5 pass; 0.5, 0.5 and 0.6 have a spread of 0.1 and count as a foreign colour.
            const Blend b = blendOf(c);
            // Antialiased edges mix the two colours; anything else is a colour of its own.
            if (b.spread() > 0.03 || b.mean() < 0 || b.mean() > 1) {
                if (++offLine <= 5) ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << describe(c);
            }
        }
    }
    EXPECT_EQ(offLine, 0);
    // An empty navy field would pass the check above, since each of its pixels has a mean of 0.
    // This one demands that letters are really there.
    EXPECT_GT(white, 200) << "solid white strokes";
}

TEST_F(Logo, LetteringIsAbout102By24PixelsAndCentred) {
    // Two boxes, because faint antialiased edges would blur the measured size. The main box gives
    // size and position; the other makes sure that no ink lies more than two pixels outside it.
    Box anyInk;   // every pixel touched by the lettering
    Box mainInk;  // pixels at least half covered
    int covered = 0;
    for (int y = 0; y < pixels.height; ++y) {
        for (int x = 0; x < pixels.width; ++x) {
            const double m = blendOf(pixels.at(x, y)).mean();
            if (m > 0) anyInk.add(x, y);
            if (m >= 0.5) {
                mainInk.add(x, y);
                ++covered;
            }
        }
    }
    // An untouched box would give a negative width and make the numbers below meaningless.
    ASSERT_FALSE(mainInk.empty());
    EXPECT_NEAR(mainInk.width(), 102, 2);
    EXPECT_NEAR(mainInk.height(), 24, 2);
    EXPECT_NEAR(mainInk.centreX(), 149 / 2.0, 2);
    EXPECT_NEAR(mainInk.centreY(), 69 / 2.0, 2);
    // Not a smudge or a solid block: letters cover part of their box.
    const double share = double(covered) / (mainInk.width() * mainInk.height());
    EXPECT_GT(share, 0.25);
    EXPECT_LT(share, 0.75);
    // Nothing strays far from the lettering.
    EXPECT_GE(anyInk.x0, mainInk.x0 - 2);
    EXPECT_GE(anyInk.y0, mainInk.y0 - 2);
    EXPECT_LE(anyInk.x1, mainInk.x1 + 2);
    EXPECT_LE(anyInk.y1, mainInk.y1 + 2);
}

TEST(SolenneImages, FoundBitmapsDrawTheirPixelsUnscaled) {
    struct Probe {
        const char* name;
        int x, y;
        Rgb colour;
    };
    // Several probes sit on both sides of an edge, such as (0, 0) and (1, 1) in solenne_105 or x 8
    // and 9 in solenne_107. Drawing that is shifted or scaled by a single pixel would change at
    // least one of them.
    const Probe probes[] = {
        {"solenne_101", 0, 0, kNavy},          {"solenne_101", 148, 68, kNavy},
        {"solenne_105", 0, 0, kBlack},         {"solenne_105", 1, 1, kPanelBlue},
        {"solenne_105", 378, 244, kPanelBlue}, {"solenne_105", 379, 245, kBlack},
        {"solenne_107", 8, 5, kYellow},        {"solenne_107", 9, 5, kGrey},
        {"solenne_108", 30, 10, kGreen},       {"solenne_108", 10, 11, kBlack},
        {"solenne_117", 10, 11, kBlue},        {"solenne_118", 11, 11, kBlue},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(std::string(p.name) + " at " + std::to_string(p.x) + ", " + std::to_string(p.y));
        auto bitmap = findImage(kSolenneImages, p.name);
        ASSERT_TRUE(bitmap);
        // The view has exactly the bitmap's size, so view and image coordinates agree and nothing
        // needs scaling.
        auto view = VSTGUI::makeOwned<BitmapView>(
            VSTGUI::CRect(0, 0, bitmap->getWidth(), bitmap->getHeight()), bitmap);
        // Goes through the library's own drawing, unlike the tests above, which read the pixels
        // straight from cairo's decoder.
        const VSTGUI::OffscreenImage image = VSTGUI::renderOffscreen(view);
        const VSTGUI::CColor c = image.pixel(p.x, p.y);
        // The parentheses around the braces are needed: the macro would otherwise take the commas
        // inside as separators between its arguments.
        EXPECT_EQ((Rgb{c.red, c.green, c.blue}), p.colour) << describe({c.red, c.green, c.blue});
    }
}

// --- findImage on any table -------------------------------------------------

TEST(FindImage, NamesNotInTheTableFindNothing) {
    // Near misses by letter case, by a shorter or longer name, by a space at either end, and a
    // number without a row. The match has to cover the whole name exactly.
    const char* const names[] = {
        "SOLENNE_101",  "Solenne_101",  "solenne_10", "solenne_1", "solenne_1011",
        "solenne_101 ", " solenne_101", "solenne",    "",          "solenne_102",
    };
    for (const char* name : names) EXPECT_FALSE(findImage(kSolenneImages, name)) << "'" << name << "'";
}

TEST(FindImage, NoTableOrNoNameFindsNothing) {
    for (const Picture& row : kRows) EXPECT_FALSE(findImage(nullptr, row.name)) << row.name;
    EXPECT_FALSE(findImage(nullptr, nullptr));
    EXPECT_FALSE(findImage(kSolenneImages, nullptr));
}

TEST(FindImage, AnEmptyTableFindsNothing) {
    // The end row is all there is. Its null name must not be compared as a string, nor be taken
    // for the empty name asked for below.
    const ImageResource table[] = {{nullptr, nullptr, 0}};
    EXPECT_FALSE(findImage(table, "solenne_101"));
    EXPECT_FALSE(findImage(table, ""));
}

TEST(FindImage, TheFirstRowOfARepeatedNameIsTaken) {
    const ImageResource& small = rowNamed("solenne_106");   // 25 x 14
    const ImageResource& square = rowNamed("solenne_108");  // 32 x 32
    struct Case {
        const char* what;
        ImageResource first, second;
        int width;
    };
    // The same two pictures in both orders: the width returned, 25 or 32, then shows that position
    // decides and not size or content.
    const Case cases[] = {
        {"small first", {"twice", small.data, small.size}, {"twice", square.data, square.size}, 25},
        {"square first", {"twice", square.data, square.size}, {"twice", small.data, small.size}, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The row in front has another name, so the search must pass over a row before it reaches
        // the first match.
        const ImageResource table[] = {
            {"other", small.data, small.size}, c.first, c.second, {nullptr, nullptr, 0}};
        auto bitmap = findImage(table, "twice");
        ASSERT_TRUE(bitmap);
        EXPECT_EQ(bitmap->getWidth(), c.width);
    }
}

TEST(FindImage, AnEmptyMatchingRowFindsNothing) {
    const ImageResource& png = rowNamed("solenne_106");
    struct Case {
        const char* what;
        ImageResource row;
    };
    // Either half missing makes a row empty, so data and size have to be checked independently.
    const Case cases[] = {
        {"no data", {"x", nullptr, png.size}},
        {"size 0", {"x", png.data, 0}},
        {"no data and size 0", {"x", nullptr, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A later good row of the same name is not reached.
        const ImageResource table[] = {c.row, {"x", png.data, png.size}, {nullptr, nullptr, 0}};
        EXPECT_FALSE(findImage(table, "x"));
        // Other rows still answer.
        const ImageResource mixed[] = {c.row, {"y", png.data, png.size}, {nullptr, nullptr, 0}};
        EXPECT_TRUE(findImage(mixed, "y"));
    }
}

TEST(FindImage, RowsAfterTheEndRowAreNeverReached) {
    const ImageResource& png = rowNamed("solenne_106");
    // The first null name ends the search. Row b is valid in itself, so finding nothing for it can
    // only come from its place behind the end row.
    const ImageResource table[] = {
        {"a", png.data, png.size}, {nullptr, nullptr, 0}, {"b", png.data, png.size}, {nullptr, nullptr, 0}};
    EXPECT_TRUE(findImage(table, "a"));
    EXPECT_FALSE(findImage(table, "b"));
}

TEST(FindImage, BytesThatDoNotDecodeFindNothing) {
    const ImageResource& logo = rowNamed("solenne_101");
    static const unsigned char kGarbage[64] = {0x42, 0x4d, 0x10, 0x20};
    static const unsigned char kSignatureOnly[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    struct Case {
        const char* what;
        const unsigned char* data;
        // 64 bits wide, so the last case can hold a length above the 32-bit range.
        uint64_t size;
    };
    // The cases break off at different stages: foreign bytes, a signature with nothing after it, a
    // file cut in the middle, and a complete header chunk (33 bytes) without image data. None may
    // yield a partly decoded bitmap.
    const Case cases[] = {
        {"not a PNG", kGarbage, sizeof(kGarbage)},
        {"signature only", kSignatureOnly, sizeof(kSignatureOnly)},
        {"first half of a PNG", logo.data, logo.size / 2},
        {"header chunk only", logo.data, 33},
        // The real bytes with a length that does not fit the decoder's 32 bits:
        // cut down, it would look like a good file.
        {"size past 32 bits", logo.data, (uint64_t(1) << 32) + logo.size},
    };
    for (const Case& c : cases) {
        const ImageResource table[] = {{"bad", c.data, c.size}, {nullptr, nullptr, 0}};
        EXPECT_FALSE(findImage(table, "bad")) << c.what;
    }
}

TEST(FindImage, EveryCallDecodesANewBitmap) {
    // Both results are kept alive until the comparison. If the first were released earlier, the
    // second could land at the same address and look like the same object.
    auto first = findImage(kSolenneImages, "solenne_101");
    auto second = findImage(kSolenneImages, "solenne_101");
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_NE(first.get(), second.get());
    // The decoded pixels must be separate too, not just the wrappers around them, so that a change
    // to one bitmap cannot show up in the other.
    EXPECT_NE(first->getPlatformBitmap(), second->getPlatformBitmap());
    EXPECT_EQ(first->getNbReference(), 1);
    EXPECT_EQ(second->getNbReference(), 1);
}

}  // namespace
