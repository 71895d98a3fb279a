// Draws the benchmarks' figures as one PNG: cost per stereo frame against
// block size for the reference path and each renderer, and the cost per
// engine of many engines against one, from the CSV files engine_bench and
// instance_bench write (Linux, and Windows under Wine when given). The
// machine's description goes in the title.
//
//   bench_chart OUT.png MACHINE FILE.csv...

#include <cairo.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "irpicture/AtomicFile.h"
#include "irpicture/PlotCanvas.h"

namespace {

using solenne_cli::Rect;

/// One curve: points in ascending x.
struct Series {
    std::string name;
    solenne_cli::Rgb colour;
    // Set for figures whose platform is "windows", so that both platforms can share a renderer's
    // colour and still be told apart.
    bool dashed = false;
    // They come out of a std::map keyed by x, which is what keeps them ascending; drawSeries joins
    // them in this order without sorting.
    std::vector<std::pair<double, double>> points;
};

struct Figures {
    /// Per platform: block size -> {reference, SSE2, AVX2, AVX-512} ns per frame (0 = absent).
    std::map<std::string, std::map<double, std::vector<double>>> paths;
    /// Per platform: engines -> ns per engine and frame relative to one engine.
    std::map<std::string, std::map<double, double>> instances;
};

// There is no quoting, so a comma always ends a cell. An empty cell between two commas is kept,
// but one after a final comma is not: "a,,b," gives "a", "" and "b".
std::vector<std::string> splitCommas(const std::string& line) {
    std::vector<std::string> cells;
    std::stringstream stream(line);
    std::string cell;
    while (std::getline(stream, cell, ',')) {
        cells.push_back(cell);
    }
    return cells;
}

// Picks out the two kinds of row the chart needs by their first cell and passes over all others,
// such as "stages" or "speedup_512". A file that cannot be opened ends the loop at once and adds
// nothing.
void readCsv(const std::string& path, Figures& figures) {
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        const std::vector<std::string> c = splitCommas(line);
        // Seven cells are the table, the platform, the block size, the reference and the three
        // renderers.
        if (c.size() >= 7 && c[0] == "paths") {
            // The platform and block size are created on first sight. When the same pair turns up
            // again, in this file or a later one, the newer row replaces the older.
            std::vector<double>& row = figures.paths[c[1]][std::stod(c[2])];
            row = {std::stod(c[3]), std::stod(c[4]), std::stod(c[5]), std::stod(c[6])};
        } else if (c.size() >= 5 && c[0] == "instances") {
            figures.instances[c[1]][std::stod(c[2])] = std::stod(c[4]);
        }
    }
}

// Indexed like kPathNames and the four values of a row in Figures::paths, so the three must keep
// the same order. Entries 1 and 2 also colour the curves of the right-hand plot.
constexpr solenne_cli::Rgb kPathColours[4] = {
    {0.45, 0.45, 0.48}, {0.16, 0.45, 0.75}, {0.85, 0.42, 0.10}, {0.20, 0.62, 0.30}};
const char* const kPathNames[4] = {"reference", "SSE2", "AVX2", "AVX-512"};

/// The series' colour, width and dashes, for its line and its legend entry.
void setLineStyle(cairo_t* cr, const Series& s) {
    solenne_cli::setColour(cr, s.colour);
    cairo_set_line_width(cr, 2.0);
    // Dashes are only ever switched on here. Whoever calls this has to clear them after stroking,
    // or the next solid series would come out dashed as well.
    if (s.dashed) {
        const double dash[] = {6.0, 4.0};
        cairo_set_dash(cr, dash, 2, 0.0);
    }
}

void drawSeries(cairo_t* cr, const Series& s, const solenne_cli::LogScale& x,
                const solenne_cli::LogScale& y) {
    if (s.points.empty()) {
        return;
    }
    setLineStyle(cr, s);
    for (std::size_t i = 0; i < s.points.size(); ++i) {
        const double px = x.toPixel(s.points[i].first);
        const double py = y.toPixel(s.points[i].second);
        if (i == 0) {
            cairo_move_to(cr, px, py);
        } else {
            cairo_line_to(cr, px, py);
        }
    }
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0.0);
    // The dots are drawn after the line has been stroked, with no path left over to connect to
    // them. They also make a series of one point visible, since a lone move_to strokes nothing.
    for (const auto& p : s.points) {
        cairo_arc(cr, x.toPixel(p.first), y.toPixel(p.second), 3.0, 0.0, 2.0 * M_PI);
        cairo_fill(cr);
    }
}

std::string shortNumber(double v) {
    char text[32];
    std::snprintf(text, sizeof text, v >= 10.0 || v == std::floor(v) ? "%.0f" : "%.1f", v);
    return text;
}

/// A plot with logarithmic axes over [x0, x1] x [y0, y1], its curves and,
/// to its right, their legend.
void drawPlot(cairo_t* cr, const Rect& r, const std::string& title, const std::string& xLabel,
              const std::string& yLabel, double x0, double x1, double y0, double y1,
              const std::vector<double>& xTicks, const std::vector<Series>& series) {
    const solenne_cli::LogScale x{x0, x1, r.x, r.right()};
    // The pixel ends run from bottom to top because cairo's y grows downwards, so larger values
    // land higher up.
    const solenne_cli::LogScale y{y0, y1, r.bottom(), r.y};
    std::vector<solenne_cli::Tick> bottom;
    for (const double v : xTicks) {
        // Cairo's whole coordinates lie on the edges between pixels. The half moves a thin line to
        // the middle of one, so a tick at 100.1 goes to 100.5 and stays sharp.
        bottom.push_back({std::round(x.toPixel(v)) + 0.5, shortNumber(v)});
    }
    std::vector<solenne_cli::Tick> left;
    for (const double v : solenne_cli::logTicks(y0, y1)) {
        left.push_back({std::round(y.toPixel(v)) + 0.5, shortNumber(v)});
    }
    solenne_cli::drawTicks(cr, r, solenne_cli::Side::Bottom, bottom, true);
    solenne_cli::drawTicks(cr, r, solenne_cli::Side::Left, left, true);
    solenne_cli::drawFrame(cr, r);
    solenne_cli::setColour(cr, solenne_cli::kInk);
    solenne_cli::drawText(cr, title, r.x, r.y - 12.0, 13.0, solenne_cli::HAlign::Left,
                          solenne_cli::VAlign::Bottom, true);
    solenne_cli::drawText(cr, xLabel, r.x + r.w / 2.0, r.bottom() + 34.0, solenne_cli::kTickFontSize,
                          solenne_cli::HAlign::Centre, solenne_cli::VAlign::Top);
    solenne_cli::drawUpwardText(cr, yLabel, r.x - 46.0, r.y + r.h / 2.0, solenne_cli::kTickFontSize);

    // Curves are clipped to the frame, which cuts off points beyond the axis ranges. The restore
    // has to come before the legend, which lies outside this rectangle and would otherwise vanish.
    cairo_save(cr);
    cairo_rectangle(cr, r.x, r.y, r.w, r.h);
    cairo_clip(cr);
    for (const Series& s : series) {
        drawSeries(cr, s, x, y);
    }
    cairo_restore(cr);

    double legendY = r.y + 14.0;
    for (const Series& s : series) {
        // A renderer the processor lacks has no points; it is skipped before legendY moves on, so
        // it leaves no gap.
        if (s.points.empty()) {
            continue;
        }
        setLineStyle(cr, s);
        solenne_cli::strokeLine(cr, r.right() + 14.0, legendY, r.right() + 38.0, legendY);
        cairo_set_dash(cr, nullptr, 0, 0.0);
        solenne_cli::setColour(cr, solenne_cli::kInk);
        solenne_cli::drawText(cr, s.name, r.right() + 44.0, legendY, solenne_cli::kTickFontSize,
                              solenne_cli::HAlign::Left, solenne_cli::VAlign::Middle);
        legendY += 16.0;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_chart OUT.png MACHINE FILE.csv...\n");
        return 2;
    }
    const std::string out = argv[1];
    const std::string machine = argv[2];
    Figures figures;
    for (int i = 3; i < argc; ++i) {
        readCsv(argv[i], figures);
    }

    std::vector<Series> paths;
    // Both start beyond any expected figure so that the first one replaces them. Without any path
    // figures they keep these values, and the axis limits below still come out positive and
    // ascending.
    double lo = 1e9;
    double hi = 0.0;
    for (const auto& platform : figures.paths) {
        const bool windows = platform.first == "windows";
        for (int p = 0; p < 4; ++p) {
            Series s{std::string(kPathNames[p]) + (windows ? " (Wine)" : ""), kPathColours[p], windows, {}};
            for (const auto& row : platform.second) {
                // Zero marks a renderer that was absent, and a logarithmic axis has no place for
                // it.
                if (row.second[static_cast<std::size_t>(p)] > 0.0) {
                    s.points.emplace_back(row.first, row.second[static_cast<std::size_t>(p)]);
                    lo = std::min(lo, row.second[static_cast<std::size_t>(p)]);
                    hi = std::max(hi, row.second[static_cast<std::size_t>(p)]);
                }
            }
            // Added even when it has no points, so `paths` is empty only if no "paths" row was
            // read at all.
            paths.push_back(s);
        }
    }
    std::vector<Series> scaling;
    // One engine costs 1.0 by definition, so the maximum starts there.
    double worst = 1.0;
    for (const auto& platform : figures.instances) {
        const bool windows = platform.first == "windows";
        Series s{windows ? "Wine" : "Linux", windows ? kPathColours[2] : kPathColours[1], windows, {}};
        for (const auto& row : platform.second) {
            s.points.emplace_back(row.first, row.second);
            worst = std::max(worst, row.second);
        }
        scaling.push_back(s);
    }
    if (paths.empty() && scaling.empty()) {
        std::fprintf(stderr, "bench_chart: no figures in the files given\n");
        return 1;
    }

    const int width = 1240;
    const int height = 480;
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height), &cairo_surface_destroy);
    // Declared after the surface so that it is destroyed first.
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(surface.get()), &cairo_destroy);
    // A new image surface is all zeros, which is black in this format, hence the white fill before
    // anything else.
    cairo_set_source_rgb(cr.get(), 1.0, 1.0, 1.0);
    cairo_paint(cr.get());
    solenne_cli::setColour(cr.get(), solenne_cli::kInk);
    solenne_cli::drawText(cr.get(), "Solenne engine cost, 48 kHz — " + machine, 24.0, 16.0, 14.0,
                          solenne_cli::HAlign::Left, solenne_cli::VAlign::Top, true);

    // The axis runs between steps of 1, 2 and 5 times a power of ten around the figures.
    const auto stepBelow = [](double v) {
        // The power of ten at or below v: 37 has decade 10, so stepBelow gives 20 and stepAbove
        // gives 50. A value already on a step of 2 or 5 stays where it is in both.
        const double decade = std::pow(10.0, std::floor(std::log10(v)));
        return v >= 5.0 * decade ? 5.0 * decade : v >= 2.0 * decade ? 2.0 * decade : decade;
    };
    const auto stepAbove = [](double v) {
        const double decade = std::pow(10.0, std::floor(std::log10(v)));
        return v <= 2.0 * decade ? 2.0 * decade : v <= 5.0 * decade ? 5.0 * decade : 10.0 * decade;
    };
    // The floor of 0.1 keeps one tiny figure from stretching the axis over many decades.
    const double yLo = stepBelow(std::max(lo, 0.1));
    // Taking at least twice yLo keeps the axis from collapsing when the figures are nearly equal:
    // if all are 20, yLo is 20 and yHi becomes stepAbove(40), which is 50.
    const double yHi = stepAbove(std::max(hi, yLo * 2.0));
    // The x range reaches past the first and last block sizes so that their dots are not cut by
    // the clip. The plot ends at x = 460, and its legend uses the space before the next plot at
    // 700.
    drawPlot(cr.get(), Rect{80.0, 80.0, 380.0, 330.0}, "Cost per stereo frame", "frames per block",
             "ns per frame", 24.0, 5500.0, yLo, yHi, {32, 64, 128, 256, 512, 1024, 4096}, paths);
    // The top is the worst ratio rounded up, but at least 2: a worst of 2.3 gives 3. With 0.5 to
    // 2, a ratio of 1 sits halfway up the logarithmic axis.
    drawPlot(cr.get(), Rect{700.0, 80.0, 380.0, 330.0}, "Many engines, 128-frame blocks, widest renderer",
             "engines called in turn", "cost per engine / one engine", 0.8, 80.0, 0.5,
             std::max(2.0, std::ceil(worst)), {1, 2, 4, 8, 16, 32, 64}, scaling);

    // Cairo keeps the first error in the context and ignores later drawing, so this one check
    // covers everything drawn above, including a surface that could not be created.
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "bench_chart: %s\n", cairo_status_to_string(cairo_status(cr.get())));
        return 1;
    }
    cairo_surface_flush(surface.get());
    std::string error;
    // The callback writes to the temporary path it is handed, not to `out`, and reports failure
    // through its result and `reason`.
    const bool written = solenne_cli::writeFileAtomically(
        out,
        [&surface](const std::string& temporary, std::string& reason) {
            const cairo_status_t status = cairo_surface_write_to_png(surface.get(), temporary.c_str());
            if (status == CAIRO_STATUS_SUCCESS) {
                return true;
            }
            // A write error from cairo says nothing about the cause, so the system's own message
            // is taken from errno, straight after the call before anything else can change it.
            // Other statuses are described by cairo.
            reason =
                status == CAIRO_STATUS_WRITE_ERROR ? std::strerror(errno) : cairo_status_to_string(status);
            return false;
        },
        error);
    if (!written) {
        std::fprintf(stderr, "bench_chart: %s\n", error.c_str());
        return 1;
    }
    std::printf("wrote %s\n", out.c_str());
    return 0;
}
