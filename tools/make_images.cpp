// Remakes the editor's seven PNG files in a given directory (normally
// resource/). The build embeds those files; this tool is run by hand only
// when a picture is to change:
//
//   cmake --build build --target make_editor_images
//   build/tools/make_editor_images resource/
//
// Every file is 8-bit RGBA (colour type 6, not interlaced), fully opaque.
// Pictures are painted on a cairo surface and written with libpng, which keeps
// the alpha channel even though every pixel is opaque. Rectangles are written
// pixel by pixel so that their edges are exact; only the logo's lettering is
// drawn with antialiasing.

#include <cairo.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "solenne_editor/SolenneImageSet.h"

namespace {

using namespace quorelle::solenne::images;

/// An opaque picture being made.
class Canvas {
public:
    Canvas(int width, int height)
        : surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)), w(width), h(height) {}
    ~Canvas() { cairo_surface_destroy(surface); }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    int width() const { return w; }
    int height() const { return h; }
    cairo_surface_t* get() const { return surface; }

    /// Fills the pixels x0..x1, y0..y1 (inclusive) with an opaque colour.
    void fill(int x0, int y0, int x1, int y1, Rgb c) {
        cairo_surface_flush(surface);
        unsigned char* base = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        const uint32_t argb = 0xff000000u | (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | uint32_t(c.b);
        for (int y = y0; y <= y1; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(base + y * stride);
            for (int x = x0; x <= x1; ++x) row[x] = argb;
        }
        cairo_surface_mark_dirty(surface);
    }
    void fillAll(Rgb c) { fill(0, 0, w - 1, h - 1, c); }

    /// Writes an 8-bit RGBA PNG file; fails if any pixel is not opaque.
    bool writePNG(const std::string& path) const {
        cairo_surface_flush(surface);
        const unsigned char* base = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        std::vector<unsigned char> rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
        size_t out = 0;
        for (int y = 0; y < h; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(base + y * stride);
            for (int x = 0; x < w; ++x) {
                const uint32_t p = row[x];
                if ((p >> 24) != 0xff) {
                    std::fprintf(stderr, "pixel (%d, %d) is not opaque\n", x, y);
                    return false;
                }
                rgba[out++] = static_cast<unsigned char>(p >> 16);
                rgba[out++] = static_cast<unsigned char>(p >> 8);
                rgba[out++] = static_cast<unsigned char>(p);
                rgba[out++] = 0xff;
            }
        }
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.width = static_cast<png_uint_32>(w);
        image.height = static_cast<png_uint_32>(h);
        image.format = PNG_FORMAT_RGBA;
        if (!png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr)) {
            std::fprintf(stderr, "%s\n", image.message);
            return false;
        }
        return true;
    }

private:
    cairo_surface_t* surface;
    int w, h;
};

/// The vendor's name in white capitals on the logo's field. The lettering is
/// scaled so that its ink (not its advance box) is kLogoInkWidth by
/// kLogoInkHeight pixels, and that ink box is centred, its edges on whole pixels.
bool paintLettering(Canvas& canvas, int scale) {
    cairo_t* cr = cairo_create(canvas.get());
    cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    // No hinting: the outlines scale linearly, so one measurement fits the size.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);

    constexpr double kProbe = 100.0;
    cairo_matrix_t m;
    cairo_matrix_init_scale(&m, kProbe, kProbe);
    cairo_set_font_matrix(cr, &m);
    cairo_text_extents_t probe;
    cairo_text_extents(cr, kLogoText, &probe);
    if (probe.width <= 0 || probe.height <= 0) {
        cairo_destroy(cr);
        return false;
    }

    const int inkWidth = kLogoInkWidth * scale, inkHeight = kLogoInkHeight * scale;
    cairo_matrix_init_scale(&m, kProbe * inkWidth / probe.width, kProbe * inkHeight / probe.height);
    cairo_set_font_matrix(cr, &m);
    cairo_text_extents_t ink;
    cairo_text_extents(cr, kLogoText, &ink);

    const int left = (canvas.width() - inkWidth) / 2;
    const int top = (canvas.height() - inkHeight) / 2;
    cairo_set_source_rgb(cr, kLetteringWhite.r / 255.0, kLetteringWhite.g / 255.0, kLetteringWhite.b / 255.0);
    cairo_move_to(cr, left - ink.x_bearing, top - ink.y_bearing);
    cairo_show_text(cr, kLogoText);
    const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    cairo_surface_flush(canvas.get());
    std::printf("  logo ink %.2f x %.2f at (%d, %d)\n", ink.width, ink.height, left, top);
    return ok;
}

/// The picture at `scale` times its size: each of its pixels becomes a
/// square of scale x scale pixels, and the lettering is drawn at that size.
bool paint(const Picture& picture, Canvas& canvas, int scale) {
    canvas.fillAll(picture.background);
    for (int k = 0; k < picture.fillCount; ++k) {
        const Fill& f = picture.fills[k];
        canvas.fill(f.left * scale, f.top * scale, (f.right + 1) * scale - 1, (f.bottom + 1) * scale - 1,
                    f.colour);
    }
    return !picture.lettering || paintLettering(canvas, scale);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIRECTORY\n", argv[0]);
        return 2;
    }
    std::string dir = argv[1];
    if (!dir.empty() && dir.back() != '/') dir += '/';

    // Each picture at its size, and at twice its size for high-resolution screens.
    for (const Picture& p : kPictures) {
        for (int scale : {1, 2}) {
            Canvas canvas(p.width * scale, p.height * scale);
            const std::string path = dir + p.file + (scale == 1 ? "" : "_2x") + ".png";
            std::printf("%s (%d x %d)\n", path.c_str(), canvas.width(), canvas.height());
            if (!paint(p, canvas, scale) || !canvas.writePNG(path)) {
                std::fprintf(stderr, "cannot make %s\n", path.c_str());
                return 1;
            }
        }
    }
    return 0;
}
