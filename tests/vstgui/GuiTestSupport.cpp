/*
 * Gives the toolkit tests their common ground: toolkit start-up and shutdown around the whole run,
 * readers for recorded control events, PNG data made in memory and exact or tolerant colour
 * checks. The environment registers itself during static initialization, so linking this code in
 * is enough and no test calls VSTGUI::init() itself. makePNG() fills a cairo surface and has cairo
 * stream the encoded file through appendBytes() into a vector, so nothing touches the disk.
 */
#include "GuiTestSupport.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace guitest {

namespace {

// The shared fonts exist for the whole test program, as they do for a loaded module.
class ToolkitEnvironment : public ::testing::Environment {
public:
    void SetUp() override { VSTGUI::init(); }
    void TearDown() override { VSTGUI::exit(); }
};
::testing::Environment* const toolkitEnvironment =
    ::testing::AddGlobalTestEnvironment(new ToolkitEnvironment);

// Cairo may deliver the file in several pieces, so each is added after the last; closure is the
// vector that makePNG() passed in.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<uint8_t>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::string RecordingListener::kinds() const {
    std::string s;
    for (const auto& e : events)
        s += e.kind == ControlEvent::kBegin ? 'B' : e.kind == ControlEvent::kChanged ? 'C' : 'E';
    return s;
}

// Begin and end events carry a value too, but are left out: "BCCE" yields two values.
std::vector<float> RecordingListener::changedValues() const {
    std::vector<float> v;
    for (const auto& e : events)
        if (e.kind == ControlEvent::kChanged) v.push_back(e.value);
    return v;
}

std::vector<uint8_t> makePNG(int width, int height, const std::function<VSTGUI::CColor(int, int)>& color) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    unsigned char* data = cairo_image_surface_get_data(s);
    // Rows may be padded, so they are located by stride in bytes and only then indexed as 32-bit
    // pixels.
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const VSTGUI::CColor c = color(x, y);
            reinterpret_cast<uint32_t*>(data + y * stride)[x] =
                (uint32_t{c.red} << 16) | (uint32_t{c.green} << 8) | c.blue;
        }
    // Cairo must be told that the pixels were written behind its back before it reads the surface
    // again.
    cairo_surface_mark_dirty(s);
    std::vector<uint8_t> bytes;
    cairo_surface_write_to_png_stream(s, appendBytes, &bytes);
    cairo_surface_destroy(s);
    return bytes;
}

bool near(const VSTGUI::CColor& a, const VSTGUI::CColor& b, int tolerance) {
    // The channels are promoted to int before subtracting, so 10 - 12 gives -2 and not a wrapped
    // byte.
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
           std::abs(a.blue - b.blue) <= tolerance;
}

std::string describe(const VSTGUI::CColor& c) {
    char text[32];
    std::snprintf(text, sizeof text, "(%d, %d, %d)", c.red, c.green, c.blue);
    return text;
}

void FillView::draw(VSTGUI::CDrawContext* context) {
    context->setFillColor(color);
    context->drawRect(getViewSize(), VSTGUI::kDrawFilled);
    setDirty(false);
}

}  // namespace guitest

// Fontconfig keeps its configuration and font cache for the life of the
// process and never frees them; sanitizer builds must not count them as leaks.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
