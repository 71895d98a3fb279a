/*
 * Turns plot values into pixels, ticks, labels and colours, and strokes them through cairo. The
 * scales and tick functions are pure arithmetic: a caller picks tick values, maps them with a
 * scale's toPixel, labels them, and passes the resulting Tick list to drawTicks. Level colours
 * come from a table that is built in Oklab on first use and then interpolated. The drawing helpers
 * share the cairo context's state: colour, font and line width stay set after a call unless the
 * helper saves and restores them, so set the colour before drawing text or lines.
 */
#include "irpicture/PlotCanvas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace solenne_cli {

// Values outside v0..v1 are extrapolated, not clamped. With v0 = 0, v1 = -90, p0 = 88 and p1 =
// 392, the value -45 lands on pixel 240.
double LinearScale::toPixel(double value) const { return p0 + (value - v0) * (p1 - p0) / (v1 - v0); }

double LinearScale::toValue(double pixel) const { return v0 + (pixel - p0) * (v1 - v0) / (p1 - p0); }

double LogScale::toPixel(double value) const {
    // The ratio of logarithms makes the base irrelevant. With 20..20000 mapped to 0..300, 200 is
    // one decade of three and lands on 100. A value of zero or below has no finite position.
    return p0 + std::log(value / v0) * (p1 - p0) / std::log(v1 / v0);
}

double LogScale::toValue(double pixel) const {
    return v0 * std::exp((pixel - p0) * std::log(v1 / v0) / (p1 - p0));
}

double tickStep(double lo, double hi, int maxTicks) {
    // The negated comparison also catches NaN, and maxTicks below 2 would make the division below
    // meaningless. Callers read 0 as "no ticks".
    if (!(hi > lo) || maxTicks < 2 || !std::isfinite(hi - lo)) {
        return 0.0;
    }
    // A step of range / (maxTicks - 1) gives maxTicks ticks at most when the
    // range starts on a multiple; rounding up to 1-2-5 keeps within the limit.
    const double raw = (hi - lo) / (maxTicks - 1);
    // Starts at the power of ten at or below raw. For -90..0 with 7 ticks, raw is 15 and the
    // decade 10: step 10 is too small, and 20 gives the five ticks -80 to 0.
    double decade = std::pow(10.0, std::floor(std::log10(raw)));
    for (;;) {
        for (double mantissa : {1.0, 2.0, 5.0}) {
            const double step = mantissa * decade;
            // Rounding of the decade must not give one tick too many.
            if (step >= raw * (1.0 - 1e-9)) {
                const double count = std::floor(hi / step + 1e-9) - std::ceil(lo / step - 1e-9) + 1.0;
                if (count <= maxTicks) {
                    return step;
                }
            }
        }
        // Reached when even 5 times the decade was not enough: a raw step of 7 rejects 1, 2 and 5,
        // and the next round accepts 10.
        decade *= 10.0;
    }
}

std::vector<double> linearTicks(double lo, double hi, int maxTicks) {
    std::vector<double> ticks;
    const double step = tickStep(lo, hi, maxTicks);
    if (step <= 0.0) {
        return ticks;
    }
    // Whole multiples, so no error builds up from tick to tick.
    const auto first = static_cast<long long>(std::ceil(lo / step - 1e-9));
    // The small tolerance keeps a tick that sits on the end of the range: 0.3 / 0.1 comes out just
    // under 3 in floating point, and a bare floor would lose the last tick.
    const auto last = static_cast<long long>(std::floor(hi / step + 1e-9));
    for (long long k = first; k <= last; ++k) {
        ticks.push_back(k == 0 ? 0.0 : static_cast<double>(k) * step);
    }
    return ticks;
}

std::vector<double> logTicks(double lo, double hi) {
    std::vector<double> ticks;
    // Written as negations so that NaN bounds also give an empty list. Equal bounds pass and can
    // give a single tick.
    if (!(lo > 0.0) || !(hi >= lo) || !std::isfinite(hi)) {
        return ticks;
    }
    const int firstDecade = static_cast<int>(std::floor(std::log10(lo)));
    const int lastDecade = static_cast<int>(std::floor(std::log10(hi)));
    for (int d = firstDecade; d <= lastDecade; ++d) {
        for (double mantissa : {1.0, 2.0, 5.0}) {
            const double value = mantissa * std::pow(10.0, d);
            // The first and last decades usually stick out of the range, so each candidate is
            // tested: 30..300 tries 10 to 500 and keeps 50, 100 and 200. The tolerance is relative
            // because the values span decades.
            if (value >= lo * (1.0 - 1e-9) && value <= hi * (1.0 + 1e-9)) {
                ticks.push_back(value);
            }
        }
    }
    return ticks;
}

std::string tickLabel(double value, double step) {
    int decimals = 0;
    if (step > 0.0 && step < 1.0) {
        // A step of 0.05 gives 1.30, rounded up to 2 decimals. Subtracting 1e-9 stops a step of
        // 0.1 from gaining a second decimal through rounding error.
        decimals = static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
    }
    decimals = std::clamp(decimals, 0, 9);
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string label = text;
    // A tiny negative value rounds to "-0.00"; a tick at zero reads "0".
    if (label[0] == '-' && label.find_first_not_of("-0.") == std::string::npos) {
        label.erase(0, 1);
    }
    return label;
}

std::string frequencyLabel(double hz) {
    char text[32];
    if (hz >= 1000.0) {
        const double k = hz / 1000.0;
        if (std::fabs(k - std::round(k)) < 1e-6) {
            std::snprintf(text, sizeof text, "%.0fk", k);
        } else {
            std::snprintf(text, sizeof text, "%.1fk", k);
        }
    } else {
        std::snprintf(text, sizeof text, "%.0f", hz);
    }
    return text;
}

namespace {

constexpr double kPi = 3.14159265358979323846;

// Oklab (a perceptual lightness / opponent-colour space) to linear sRGB.
std::array<double, 3> oklabToLinearRgb(double lightness, double a, double b) {
    // Cubing undoes the cube root in Oklab's definition, then the matrix below leads to linear
    // RGB. The results are not clamped: components outside 0..1 are how inGamut recognises a
    // colour that cannot be displayed.
    const double l = std::pow(lightness + 0.3963377774 * a + 0.2158037573 * b, 3.0);
    const double m = std::pow(lightness - 0.1055613458 * a - 0.0638541728 * b, 3.0);
    const double s = std::pow(lightness - 0.0894841775 * a - 1.2914855480 * b, 3.0);
    return {+4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s,
            -1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s,
            -0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s};
}

bool inGamut(const std::array<double, 3>& rgb) {
    return std::all_of(rgb.begin(), rgb.end(), [](double c) { return c >= -1e-6 && c <= 1.0 + 1e-6; });
}

double encodeSrgb(double linear) {
    // Clamping absorbs the slight overshoot that inGamut tolerates.
    const double c = std::clamp(linear, 0.0, 1.0);
    return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
}

double decodeSrgb(double encoded) {
    return encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
}

// One colour of the map: lightness even in t, hue turning by 170 degrees,
// chroma as wanted but reduced to stay displayable (lightness is never
// traded away, so the order of levels stays exact).
Rgb mapColour(double t) {
    const double lightness = 0.14 + 0.83 * t;
    const double hue = (290.0 + 170.0 * t) * kPi / 180.0;
    // Chroma is 0.05 at both ends of the map and peaks at 0.17 in the middle.
    const double wanted = 0.05 + 0.12 * std::sin(kPi * t);
    double low = 0.0;
    double high = wanted;
    auto at = [&](double chroma) {
        return oklabToLinearRgb(lightness, chroma * std::cos(hue), chroma * std::sin(hue));
    };
    if (!inGamut(at(high))) {
        // Bisects for the largest displayable chroma. low starts at grey, which is displayable at
        // these lightnesses, and high starts outside; both properties hold through every halving,
        // so low is the one to keep afterwards.
        for (int i = 0; i < 40; ++i) {
            const double mid = 0.5 * (low + high);
            (inGamut(at(mid)) ? low : high) = mid;
        }
        high = low;
    }
    const auto rgb = at(high);
    return {encodeSrgb(rgb[0]), encodeSrgb(rgb[1]), encodeSrgb(rgb[2])};
}

constexpr int kMapEntries = 256;

const std::array<Rgb, kMapEntries>& colourTable() {
    // A function-local static is initialised once, on the first call, even when several threads
    // arrive together.
    static const std::array<Rgb, kMapEntries> table = [] {
        std::array<Rgb, kMapEntries> entries{};
        for (int i = 0; i < kMapEntries; ++i) {
            entries[static_cast<std::size_t>(i)] = mapColour(static_cast<double>(i) / (kMapEntries - 1));
        }
        return entries;
    }();
    return table;
}

}  // namespace

Rgb levelColour(double t) {
    if (!(t > 0.0)) t = 0.0;  // NaN reads as the bottom of the range
    t = std::min(t, 1.0);
    const auto& table = colourTable();
    const double position = t * (kMapEntries - 1);
    // Capped at 254 so that index + 1 stays inside the table. At t = 1 the position is 255, giving
    // index 254 and frac 1, which is the last entry.
    const auto index = static_cast<std::size_t>(std::min(position, kMapEntries - 2.0));
    const double frac = position - static_cast<double>(index);
    const Rgb& a = table[index];
    const Rgb& b = table[index + 1];
    return {a.r + (b.r - a.r) * frac, a.g + (b.g - a.g) * frac, a.b + (b.b - a.b) * frac};
}

double relativeLuminance(const Rgb& colour) {
    // The weights apply to linear light, so each component is decoded first. They add up to 1,
    // which gives white a luminance of 1.
    return 0.2126 * decodeSrgb(colour.r) + 0.7152 * decodeSrgb(colour.g) + 0.0722 * decodeSrgb(colour.b);
}

namespace {

void selectFont(cairo_t* cr, double size, bool bold) {
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
}

}  // namespace

double textWidth(cairo_t* cr, const std::string& text, double size, bool bold) {
    selectFont(cr, size, bold);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    // The advance, unlike the ink width, counts leading and trailing spaces, and drawText aligns
    // by the same measure. The call leaves its font selected on cr.
    return extents.x_advance;
}

void drawText(cairo_t* cr, const std::string& text, double x, double y, double size, HAlign h, VAlign v,
              bool bold) {
    selectFont(cr, size, bold);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    cairo_font_extents_t font;
    cairo_font_extents(cr, &font);
    // HAlign::Left keeps this value, just as VAlign::Baseline keeps y below.
    double left = x;
    if (h == HAlign::Centre) left = x - extents.x_advance / 2.0;
    if (h == HAlign::Right) left = x - extents.x_advance;
    // Vertical placement from the font's ascent and descent, so labels on
    // one axis line up whatever their digits.
    double baseline = y;
    if (v == VAlign::Top) baseline = y + font.ascent;
    // With ascent 10 and descent 2 the baseline goes 4 below y, so the font's box reaches 6 pixels
    // either way.
    if (v == VAlign::Middle) baseline = y + (font.ascent - font.descent) / 2.0;
    if (v == VAlign::Bottom) baseline = y - font.descent;
    cairo_move_to(cr, left, baseline);
    cairo_show_text(cr, text.c_str());
    // cairo_show_text leaves the current point at the end of the text; dropping it keeps a later
    // path from starting there.
    cairo_new_path(cr);
}

void drawUpwardText(cairo_t* cr, const std::string& text, double x, double y, double size) {
    cairo_save(cr);
    // Translation must come before rotation, so that x and y are read in the unrotated axes and
    // the text turns about its own centre.
    cairo_translate(cr, x, y);
    cairo_rotate(cr, -kPi / 2.0);
    drawText(cr, text, 0.0, 0.0, size, HAlign::Centre, VAlign::Middle);
    cairo_restore(cr);
}

void setColour(cairo_t* cr, const Rgb& colour, double alpha) {
    cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, alpha);
}

void strokeLine(cairo_t* cr, double x0, double y0, double x1, double y1) {
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    // Stroking uses the caller's colour and line width and clears the path afterwards.
    cairo_stroke(cr);
}

void drawFrame(cairo_t* cr, const Rect& r) {
    setColour(cr, kInk);
    cairo_set_line_width(cr, 1.0);
    // The half-pixel inset centres the stroke on the outermost pixels of r, so it covers whole
    // pixels and stays inside.
    cairo_rectangle(cr, r.x + 0.5, r.y + 0.5, r.w - 1.0, r.h - 1.0);
    cairo_stroke(cr);
}

void drawTicks(cairo_t* cr, const Rect& r, Side side, const std::vector<Tick>& ticks, bool grid) {
    cairo_set_line_width(cr, 1.0);
    for (const Tick& tick : ticks) {
        // Snaps to the nearest pixel centre: 100.3 becomes 100.5, and the line fills exactly the
        // pixel from 100 to 101.
        const double p = std::round(tick.pixel - 0.5) + 0.5;
        if (side == Side::Bottom) {
            if (grid) {
                setColour(cr, kGrid);
                strokeLine(cr, p, r.y, p, r.bottom());
            }
            // The grid line changed the source colour, so ink is set again for each tick's mark
            // and label.
            setColour(cr, kInk);
            strokeLine(cr, p, r.bottom(), p, r.bottom() + 4);
            drawText(cr, tick.label, p, r.bottom() + 6, kTickFontSize, HAlign::Centre, VAlign::Top);
        } else {
            if (grid) {
                setColour(cr, kGrid);
                strokeLine(cr, r.x, p, r.right(), p);
            }
            setColour(cr, kInk);
            if (side == Side::Left) {
                strokeLine(cr, r.x - 4, p, r.x, p);
                drawText(cr, tick.label, r.x - 6, p, kTickFontSize, HAlign::Right, VAlign::Middle);
            } else {
                strokeLine(cr, r.right(), p, r.right() + 4, p);
                drawText(cr, tick.label, r.right() + 6, p, kTickFontSize, HAlign::Left, VAlign::Middle);
            }
        }
    }
}

}  // namespace solenne_cli
