#pragma once
// Plot geometry and drawing helpers for the command-line pictures: mapping
// values to pixels, choosing and labelling ticks, the colour map for level
// images, and text and axes drawn with cairo.

#include <cairo.h>

#include <string>
#include <vector>

#include "irpicture/PlotRect.h"

namespace solenne_cli {

/// Maps the values v0..v1 linearly onto the pixels p0..p1. Either span may run
/// backwards (a y axis has its largest value at the smallest pixel). v0 != v1.
struct LinearScale {
    double v0 = 0.0;
    double v1 = 1.0;
    double p0 = 0.0;
    double p1 = 1.0;
    double toPixel(double value) const;
    double toValue(double pixel) const;
};

/// Maps v0..v1 onto p0..p1 so that equal ratios take equal distances.
/// v0 and v1 are positive and differ.
struct LogScale {
    double v0 = 1.0;
    double v1 = 10.0;
    double p0 = 0.0;
    double p1 = 1.0;
    double toPixel(double value) const;
    double toValue(double pixel) const;
};

/// The tick step for [lo, hi]: the smallest 1, 2 or 5 times a power of ten
/// that gives at most maxTicks ticks. Returns 0 when the range is empty.
double tickStep(double lo, double hi, int maxTicks);

/// The multiples of tickStep(lo, hi, maxTicks) within [lo, hi], ascending.
std::vector<double> linearTicks(double lo, double hi, int maxTicks);

/// 1, 2 and 5 times each power of ten within [lo, hi] (lo > 0), ascending.
std::vector<double> logTicks(double lo, double hi);

/// A tick value with as many decimals as the step needs (a step of 0.05 shows
/// two, a step of 1 none); never "-0".
std::string tickLabel(double value, double step);

/// A frequency in Hz as a short label: "50", "500", "1k", "2.5k", "20k".
std::string frequencyLabel(double hz);

/// A colour with components in 0..1.
struct Rgb {
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
};

/// Colour for a level image, t in 0..1 (clamped). Lightness rises evenly with
/// t from near black to near white while the hue turns from violet through red
/// to yellow, so equal steps of t look like equal steps of level and the order
/// survives printing in grey.
Rgb levelColour(double t);

/// Relative luminance (0..1) of a colour with sRGB components.
double relativeLuminance(const Rgb& colour);

enum class HAlign { Left, Centre, Right };
enum class VAlign { Top, Middle, Baseline, Bottom };

/// Draws one line of text anchored at (x, y) in the current source colour.
void drawText(cairo_t* cr, const std::string& text, double x, double y, double size, HAlign h, VAlign v,
              bool bold = false);

/// Draws text turned a quarter left (reading upward), centred on (x, y).
void drawUpwardText(cairo_t* cr, const std::string& text, double x, double y, double size);

/// Width in pixels of text drawn with drawText at this size.
double textWidth(cairo_t* cr, const std::string& text, double size, bool bold = false);

void setColour(cairo_t* cr, const Rgb& colour, double alpha = 1.0);

/// Colours shared by the plots: text and frames, and grid lines.
constexpr Rgb kInk{0.12, 0.12, 0.14};
constexpr Rgb kGrid{0.89, 0.89, 0.91};

constexpr double kTickFontSize = 11.0;

/// A tick at a pixel position along an axis, with its label (may be empty).
struct Tick {
    double pixel = 0.0;
    std::string label;
};

enum class Side { Left, Bottom, Right };

/// Tick marks and labels on one side of plot `r`, and when `grid` is set,
/// grid lines across it. Ticks sit on pixel centres so 1-pixel lines stay sharp.
void drawTicks(cairo_t* cr, const Rect& r, Side side, const std::vector<Tick>& ticks, bool grid);

/// A one-pixel frame just inside `r`.
void drawFrame(cairo_t* cr, const Rect& r);

void strokeLine(cairo_t* cr, double x0, double y0, double x1, double y1);

}  // namespace solenne_cli
