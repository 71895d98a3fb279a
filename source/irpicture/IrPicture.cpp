/*
 * Draws a stereo impulse response as one picture with cairo and saves it as a PNG. writeIrPicture
 * checks the input, copies the channels with bad samples zeroed, lets drawPicture paint an
 * in-memory surface and hands that surface to writeFileAtomically. drawPicture settles what the
 * panels share, such as the duration, the waveform level range and the decay analysis, then calls
 * one function per panel. The functions before the unnamed namespace turn samples and measurements
 * into numbers or text and touch no cairo state. The panel functions share the cairo context, so a
 * colour or line width set by one stays set for the next until it is changed.
 */
#include "irpicture/IrPicture.h"

#include <cairo.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

#include "analysis/OctaveBands.h"
#include "irpicture/AtomicFile.h"
#include "irpicture/PlotCanvas.h"
#include "irpicture/Spectrogram.h"

namespace solenne_cli {

DecayLine fittedDecayLine(const std::vector<double>& curveDb, double sampleRate,
                          const quorelle::DecayMeasurement& measurement) {
    DecayLine line;
    if (!measurement.valid || !(measurement.seconds > 0.0) || !(sampleRate > 0.0) || curveDb.empty()) {
        return line;
    }
    // Both ends are inclusive frame numbers, held inside the curve because rounding a time can
    // land one frame past it. If the limits cross, the loop below does not run and the zero count
    // returns the default line.
    const auto last = std::min<long long>(std::llround(measurement.endTime * sampleRate),
                                          static_cast<long long>(curveDb.size()) - 1);
    const auto first = std::max<long long>(std::llround(measurement.startTime * sampleRate), 0);
    // A least-squares line passes through the mean of its points; the slope is
    // the measured one.
    double meanT = 0.0;
    double meanL = 0.0;
    long long count = 0;
    for (long long n = first; n <= last; ++n) {
        const double level = curveDb[static_cast<std::size_t>(n)];
        // A single level of minus infinity, where the energy has run out, would make the mean
        // infinite. Its time is skipped with it, so both means cover the same points.
        if (!std::isfinite(level)) continue;
        meanT += static_cast<double>(n) / sampleRate;
        meanL += level;
        ++count;
    }
    if (count == 0) return line;
    meanT /= static_cast<double>(count);
    meanL /= static_cast<double>(count);
    line.slopeDbPerSecond = -60.0 / measurement.seconds;
    line.interceptDb = meanL - line.slopeDbPerSecond * meanT;
    return line;
}

// The text gives either the T30 or the reason there is none. The reasons are tested from the
// plainest onwards, and each later test relies on the earlier ones having failed: the searches at
// the end need a curve that is not empty and does fall to -35 dB. A set time of zero or less adds
// no suffix.
std::string t30Annotation(const quorelle::DecayMeasurement& measurement, const std::vector<double>& curveDb,
                          double setReverbTimeSeconds) {
    char text[160];
    if (measurement.valid) {
        std::snprintf(text, sizeof text, "T30 %.2f s", measurement.seconds);
    } else if (curveDb.empty() || !std::isfinite(curveDb.front())) {
        std::snprintf(text, sizeof text, "T30 invalid: silent response");
    } else if (std::none_of(curveDb.begin(), curveDb.end(), [](double v) { return v <= -35.0; })) {
        std::snprintf(text, sizeof text, "T30 invalid: decay never reaches -35 dB");
    } else {
        // The curve reaches -35 dB. Through more than one frame from -5 dB it
        // has a decay, which the fit refused as cut off before it fell far
        // enough; otherwise it drops at once (a lone click).
        const auto below = [&](double level) {
            return std::find_if(curveDb.begin(), curveDb.end(), [level](double v) { return v <= level; });
        };
        // Counts the frames between the first level at or below the start of the fit and the first
        // at or below its end. If these are frames 100 and 101, the distance is 1 and there is no
        // slope to fit; with frames 100 and 5000 there was a decay, but it was cut short. The
        // limits are negative levels, so the message negates them to state a fall.
        if (std::distance(below(quorelle::kT30StartDb), below(quorelle::kT30EndDb)) > 1)
            std::snprintf(text, sizeof text, "T30 invalid: response ends before its decay falls %.0f dB",
                          -(quorelle::kT30EndDb - quorelle::kTruncationMarginDb));
        else
            std::snprintf(text, sizeof text, "T30 invalid: no decay to fit");
    }
    std::string annotation = text;
    if (setReverbTimeSeconds > 0.0) {
        std::snprintf(text, sizeof text, " (set %.2f s)", setReverbTimeSeconds);
        annotation += text;
    }
    return annotation;
}

// The top is rounded up to a whole 10 dB and is at least 0 dBFS. A peak of 0.5 is about -6 dB and
// keeps the top at 0; a peak of 2.0 is about +6 dB and raises it to 10, so samples over full scale
// still fit. A silent or infinite peak leaves the default top.
LevelRange waveformLevelRange(double peak) {
    LevelRange range;
    if (peak > 0.0 && std::isfinite(peak))
        range.topDb = std::max(0.0, std::ceil(20.0 * std::log10(peak) / 10.0) * 10.0);
    range.bottomDb = range.topDb - kWaveformRangeDb;
    return range;
}

// Gives one peak per column, or an empty list when there are no samples or no columns. With 3
// samples over 6 columns, the first four columns read samples 0, 0-1, 1 and 1-2, so none is left
// without a sample.
std::vector<double> columnPeaksDb(const std::vector<float>& samples, int columns) {
    std::vector<double> peaks;
    const auto frames = static_cast<long long>(samples.size());
    if (frames == 0 || columns <= 0) return peaks;
    peaks.reserve(static_cast<std::size_t>(columns));
    for (int i = 0; i < columns; ++i) {
        // Multiplying before dividing spreads the remainder over the columns instead of losing it
        // at the end. The cap at the last frame also keeps the limits of the clamp below in order,
        // since s0 + 1 cannot then exceed frames.
        const long long s0 = std::min(frames - 1, static_cast<long long>(i) * frames / columns);
        // Up to and including the next column's first sample, so neighbouring
        // columns join up when there are fewer samples than columns.
        const long long s1 = std::clamp(static_cast<long long>(i + 1) * frames / columns + 1, s0 + 1, frames);
        float peak = 0.0f;
        for (long long n = s0; n < s1; ++n)
            peak = std::max(peak, std::fabs(samples[static_cast<std::size_t>(n)]));
        // A silent column becomes minus infinity rather than a floor value, so the caller can pick
        // its own floor and skip the column with one comparison.
        peaks.push_back(peak > 0.0f ? 20.0 * std::log10(static_cast<double>(peak))
                                    : -std::numeric_limits<double>::infinity());
    }
    return peaks;
}

namespace {

std::string secondsText(const quorelle::DecayMeasurement& m) {
    if (!m.valid) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", m.seconds);
    return text;
}

constexpr Rgb kPaper{1.0, 1.0, 1.0};
constexpr Rgb kMuted{0.40, 0.40, 0.44};
constexpr Rgb kLeftColour{0.15, 0.37, 0.70};
constexpr Rgb kRightColour{0.80, 0.32, 0.10};
constexpr Rgb kFitColour{0.85, 0.08, 0.22};
constexpr Rgb kT30Colour{0.15, 0.37, 0.70};
constexpr Rgb kEdtColour{0.55, 0.72, 0.90};

constexpr double kLabelFont = 12.5;
constexpr double kPanelFont = 13.5;

// Derived from the spectrogram panel, so the key keeps the same top and height if that panel is
// moved or resized.
constexpr Rect kColourBar{kSpectrumPanel.x + kSpectrumPanel.w + 20, kSpectrumPanel.y, 18, kSpectrumPanel.h};

struct Channels {
    std::vector<float> left;
    std::vector<float> right;
    // Counted over both channels together; the summary line under the heading mentions the
    // replaced samples when this is above zero.
    long long nonFinite = 0;
};

// Copies of the channels with anything not finite drawn as silence, so one
// bad sample cannot blank a whole panel.
Channels sanitise(const IrPictureInput& input) {
    Channels out;
    // Relies on the checks in writeIrPicture: a negative frame count would turn into a huge size
    // here, and the pointers are read without another test.
    const auto count = static_cast<std::size_t>(input.frames);
    out.left.assign(input.left, input.left + count);
    out.right.assign(input.right, input.right + count);
    // The list holds pointers because a list of the vectors themselves would hold copies, and the
    // zeroing would be lost.
    for (auto* channel : {&out.left, &out.right}) {
        for (float& x : *channel) {
            if (!std::isfinite(x)) {
                x = 0.0f;
                ++out.nonFinite;
            }
        }
    }
    return out;
}

// The step is worked out from the same limits and tick count as the values, so the labels of one
// axis are formatted for the spacing they really have. Without labels the ticks keep their places
// and carry empty text.
std::vector<Tick> linearAxisTicks(const LinearScale& scale, double lo, double hi, int maxTicks, bool labels) {
    const double step = tickStep(lo, hi, maxTicks);
    std::vector<Tick> ticks;
    for (double v : linearTicks(lo, hi, maxTicks)) {
        ticks.push_back({scale.toPixel(v), labels ? tickLabel(v, step) : std::string()});
    }
    return ticks;
}

// The time axis every panel shares, from frame 0 to the end of the response.
void drawTimeAxis(cairo_t* cr, const Rect& r, double duration, bool labels, bool grid) {
    const LinearScale x{0.0, duration, r.x, r.right()};
    drawTicks(cr, r, Side::Bottom, linearAxisTicks(x, 0.0, duration, 11, labels), grid);
    if (labels) {
        setColour(cr, kInk);
        drawText(cr, "Time (s)", r.x + r.w / 2, r.bottom() + 24, kLabelFont, HAlign::Centre, VAlign::Top);
    }
}

void drawPanelTitle(cairo_t* cr, const Rect& r, const std::string& title) {
    setColour(cr, kInk);
    drawText(cr, title, r.x, r.y - 6, kPanelFont, HAlign::Left, VAlign::Bottom, true);
}

// The peak level of each pixel column in dB, filled up from the bottom, so
// the direct sound and a tail 60 dB below it both show.
void drawWaveform(cairo_t* cr, const Rect& r, const std::vector<float>& samples, const LevelRange& range,
                  const Rgb& colour, const std::string& name, double duration, bool timeLabels) {
    // Pixel rows count downwards, so the lowest level is paired with the bottom edge and the
    // highest with the top.
    const LinearScale y{range.bottomDb, range.topDb, r.bottom(), r.y};
    drawTimeAxis(cr, r, duration, timeLabels, true);
    drawTicks(cr, r, Side::Left, linearAxisTicks(y, range.bottomDb, range.topDb, 6, true), true);

    // Inside the frame, which would hide the direct sound in the first column.
    const std::vector<double> peaks = columnPeaksDb(samples, static_cast<int>(r.w) - 2);
    for (std::size_t i = 0; i < peaks.size(); ++i) {
        // Also drops the minus infinity of a silent column, which has no pixel position.
        if (!(peaks[i] > range.bottomDb)) continue;
        const double top = y.toPixel(std::min(peaks[i], range.topDb));
        cairo_rectangle(cr, r.x + 1.0 + static_cast<double>(i), top, 1.0, r.bottom() - top);
    }
    // The loop only collected rectangles in the current path, so one fill paints the whole
    // waveform. Nothing that strokes or fills may come in between, or it would use up that path.
    setColour(cr, colour);
    cairo_fill(cr);

    drawFrame(cr, r);
    drawPanelTitle(cr, r, name);
    drawUpwardText(cr, "Peak (dBFS)", 22, r.y + r.h / 2, kLabelFont);
}

// Here y is the middle of both the sample line and its text. The ink colour and the given line
// width remain set on return.
void drawLegendLine(cairo_t* cr, double x, double y, const Rgb& colour, double width,
                    const std::string& text) {
    setColour(cr, colour);
    cairo_set_line_width(cr, width);
    strokeLine(cr, x, y, x + 24, y);
    setColour(cr, kInk);
    drawText(cr, text, x + 30, y, kTickFontSize, HAlign::Left, VAlign::Middle);
}

// Works from back to front: axes, fit levels, curve, fitted line, key box and last the frame. An
// empty curve leaves the panel blank, which also protects levelAt, whose clamp needs at least one
// frame.
void drawDecay(cairo_t* cr, const Rect& r, const quorelle::ReverbDecay& decay, double sampleRate,
               double duration, const std::string& annotation, const std::string& detail,
               const std::string& heading) {
    const std::vector<double>& curve = decay.curveDb;
    const quorelle::DecayMeasurement& t30 = decay.t30;
    if (curve.empty()) return;
    const LinearScale x{0.0, duration, r.x, r.right()};
    const LinearScale y{kDecayPlotFloorDb, 0.0, r.bottom(), r.y};
    drawTimeAxis(cr, r, duration, true, true);
    drawTicks(cr, r, Side::Left, linearAxisTicks(y, kDecayPlotFloorDb, 0.0, 10, true), true);
    // Reads the frame at or before a time. The right edge of the panel stands for the full
    // duration, which falls one frame past the last sample, so the index is clamped.
    const auto levelAt = [&](double seconds) {
        const auto frame = static_cast<long long>(std::floor(seconds * sampleRate));
        return curve[static_cast<std::size_t>(
            std::clamp(frame, 0LL, static_cast<long long>(curve.size()) - 1))];
    };

    // The fitted line can start above 0 dB and run below the floor, so drawing is clipped to the
    // panel. The matching restore has to come before the title and the axis name, which lie
    // outside the panel and would be cut away.
    cairo_save(cr);
    cairo_rectangle(cr, r.x, r.y, r.w, r.h);
    cairo_clip(cr);

    // The levels the fit runs between.
    const double dashes[] = {4.0, 4.0};
    cairo_set_dash(cr, dashes, 2, 0.0);
    setColour(cr, kMuted);
    for (double level : {-5.0, -35.0}) {
        // Cairo centres a line on its coordinate, so a line one pixel wide fills a single row when
        // placed at a half pixel; on a whole number it would blur over two rows.
        const double py = std::round(y.toPixel(level)) + 0.5;
        strokeLine(cr, r.x, py, r.right(), py);
    }
    cairo_set_dash(cr, nullptr, 0, 0.0);

    // The curve, one point per pixel column; it ends where the energy does.
    const double below = kDecayPlotFloorDb - 10.0;
    // The first cairo_line_to starts the path, as there is no current point yet. When the level
    // falls more than 10 dB under the floor or is infinite, one last point goes below the panel,
    // where the clip hides it, and the curve leaves through the bottom edge.
    for (int i = 0; i <= static_cast<int>(r.w); ++i) {
        const double level = levelAt(x.toValue(r.x + i));
        const bool ended = !std::isfinite(level) || level < below;
        cairo_line_to(cr, r.x + i, y.toPixel(ended ? below : level));
        if (ended) break;
    }
    setColour(cr, kInk);
    cairo_set_line_width(cr, 2.0);
    cairo_stroke(cr);

    // The fit: dashed across the panel, solid over the range it was fitted to.
    if (t30.valid) {
        const DecayLine fit = fittedDecayLine(curve, sampleRate, t30);
        setColour(cr, kFitColour);
        cairo_set_line_width(cr, 1.5);
        cairo_set_dash(cr, dashes, 2, 0.0);
        strokeLine(cr, r.x, y.toPixel(fit.levelAt(0.0)), r.right(), y.toPixel(fit.levelAt(duration)));
        cairo_set_dash(cr, nullptr, 0, 0.0);
        cairo_set_line_width(cr, 3.0);
        strokeLine(cr, x.toPixel(t30.startTime), y.toPixel(fit.levelAt(t30.startTime)),
                   x.toPixel(t30.endTime), y.toPixel(fit.levelAt(t30.endTime)));
    }
    cairo_restore(cr);

    // Annotation and key in the upper right, which a curve that decays within
    // the panel leaves empty; a curve still high there leaves the lower left.
    // A long annotation (the reason there is no T30) gets smaller, not wider
    // than the panel.
    const double widest = r.w - 20.0 - 24.0;
    // Shrinks in half steps from 15 down to 10 at the least. The width allowed is the panel less
    // 10 pixels of margin and 12 of padding on both sides.
    double annotationSize = 15.0;
    while (annotationSize > 10.0 && textWidth(cr, annotation, annotationSize, true) > widest)
        annotationSize -= 0.5;
    const double boxW =
        std::min(r.w - 20.0, std::max({240.0, textWidth(cr, annotation, annotationSize, true) + 24.0,
                                       textWidth(cr, detail, kTickFontSize) + 24.0}));
    // The base height is 50; the detail line adds 18 and the key entry for the fit adds 16, which
    // gives 66, 68 or 84.
    const double boxH = detail.empty() ? (t30.valid ? 66.0 : 50.0) : (t30.valid ? 84.0 : 68.0);
    Rect box{r.right() - boxW - 10, r.y + 10, boxW, boxH};
    // A decay curve falls with time, so over the width of the box it is highest at the left edge.
    // If it is still above the level 6 pixels under the box there, it would run behind the text
    // and the box moves.
    if (levelAt(x.toValue(box.x)) > y.toValue(box.bottom() + 6))
        box = Rect{r.x + 10, r.bottom() - boxH - 10, boxW, boxH};
    setColour(cr, kPaper, 0.92);
    cairo_rectangle(cr, box.x, box.y, box.w, box.h);
    // Keeps the rectangle as the current path, so the stroke below outlines the same box.
    cairo_fill_preserve(cr);
    setColour(cr, kGrid);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    setColour(cr, t30.valid ? kInk : kFitColour);
    drawText(cr, annotation, box.x + 12, box.y + 8, annotationSize, HAlign::Left, VAlign::Top, true);
    double lineY = box.y + 38.5;
    if (!detail.empty()) {
        setColour(cr, kInk);
        drawText(cr, detail, box.x + 12, box.y + 30, kTickFontSize, HAlign::Left, VAlign::Top);
        lineY += 16.0;
    }
    drawLegendLine(cr, box.x + 12, lineY, kInk, 2.0, "energy decay curve");
    if (t30.valid) drawLegendLine(cr, box.x + 12, lineY + 16.0, kFitColour, 3.0, "T30 fit, -5 to -35 dB");

    drawFrame(cr, r);
    drawPanelTitle(cr, r, heading);
    drawUpwardText(cr, "Level (dB)", r.x - 48, r.y + r.h / 2, kLabelFont);
}

// Reverb time per octave band: T30 and EDT side by side, the set time across.
void drawBands(cairo_t* cr, const Rect& r, const quorelle::ReverbDecay& decay, double setSeconds,
               const std::string& heading) {
    double longest = setSeconds > 0.0 ? setSeconds : 0.0;
    for (const quorelle::BandDecay& band : decay.bands) {
        if (band.t30.valid) longest = std::max(longest, band.t30.seconds);
        if (band.edt.valid) longest = std::max(longest, band.edt.seconds);
    }
    // The extra fifth leaves room for the numbers above the tallest bar: a longest time of 2.5 s
    // gives an axis up to 3.0 s. With nothing valid and no set time, 1.0 keeps the scale from
    // having zero height.
    const double top = longest > 0.0 ? longest * 1.2 : 1.0;
    const LinearScale y{0.0, top, r.bottom(), r.y};
    drawTicks(cr, r, Side::Left, linearAxisTicks(y, 0.0, top, 5, true), true);

    // The set time under the bars, so that their labels stay readable.
    if (setSeconds > 0.0 && setSeconds <= top) {
        const double dashes[] = {6.0, 4.0};
        const double py = std::round(y.toPixel(setSeconds)) + 0.5;
        cairo_set_dash(cr, dashes, 2, 0.0);
        setColour(cr, kFitColour);
        cairo_set_line_width(cr, 1.5);
        strokeLine(cr, r.x, py, r.right(), py);
        cairo_set_dash(cr, nullptr, 0, 0.0);
        cairo_set_line_width(cr, 1.0);
    }

    const auto slots = static_cast<double>(quorelle::kOctaveBandCentresHz.size());
    const double slot = r.w / slots;
    // Two bars and the 2 pixel gap between them fit in a slot. A slot 100 pixels wide gives bars
    // of 30, from 31 to 1 left of the centre and from 1 to 31 right of it; the cap stops them
    // growing too broad in wide slots.
    const double barW = std::min(44.0, slot * 0.3);
    std::vector<Tick> bandTicks;
    for (std::size_t k = 0; k < quorelle::kOctaveBandCentresHz.size(); ++k) {
        const double centreX = r.x + slot * (static_cast<double>(k) + 0.5);
        const double hz = quorelle::kOctaveBandCentresHz[k];
        // Added before the band is looked up, so a band that was not analysed still has its
        // frequency on the axis.
        bandTicks.push_back({centreX, frequencyLabel(hz)});
        const quorelle::BandDecay* band = quorelle::findBand(decay, hz);
        if (!band) {
            // Too near Nyquist at this rate to be filtered.
            setColour(cr, kMuted);
            drawText(cr, "above Nyquist", centreX, r.y + r.h / 2, kTickFontSize, HAlign::Centre,
                     VAlign::Middle);
            continue;
        }
        const struct {
            const quorelle::DecayMeasurement* m;
            double x;
            Rgb colour;
        } bars[] = {{&band->t30, centreX - barW - 1, kT30Colour}, {&band->edt, centreX + 1, kEdtColour}};
        for (const auto& bar : bars) {
            const bool valid = bar.m->valid;
            if (valid) {
                const double barTop = y.toPixel(std::min(bar.m->seconds, top));
                setColour(cr, bar.colour);
                cairo_rectangle(cr, bar.x, barTop, barW, r.bottom() - barTop);
                cairo_fill(cr);
            }
            // An invalid measurement has no bar and shows a dash on the baseline, which tells it
            // apart from a very short time.
            char label[32] = "-";
            if (valid) std::snprintf(label, sizeof label, "%.2f", bar.m->seconds);
            const double labelY = valid ? y.toPixel(std::min(bar.m->seconds, top)) - 3 : r.bottom() - 3;
            setColour(cr, valid ? kInk : kMuted);
            drawText(cr, label, bar.x + barW / 2, labelY, kTickFontSize, HAlign::Centre, VAlign::Bottom);
        }
    }
    drawTicks(cr, r, Side::Bottom, bandTicks, false);

    // Key, above the panel on the right.
    double keyX = r.right() - 330;
    const double keyY = r.y - 12;
    for (const auto& [colour, text] :
         {std::pair<Rgb, const char*>{kT30Colour, "T30"}, std::pair<Rgb, const char*>{kEdtColour, "EDT"}}) {
        setColour(cr, colour);
        cairo_rectangle(cr, keyX, keyY - 5, 14, 10);
        cairo_fill(cr);
        setColour(cr, kInk);
        drawText(cr, text, keyX + 20, keyY, kTickFontSize, HAlign::Left, VAlign::Middle);
        keyX += 70;
    }
    if (setSeconds > 0.0) {
        char text[48];
        std::snprintf(text, sizeof text, "set reverb time %.2f s", setSeconds);
        drawLegendLine(cr, keyX, keyY + 0.5, kFitColour, 1.5, text);
    }

    drawFrame(cr, r);
    drawPanelTitle(cr, r, heading);
    drawUpwardText(cr, "Time (s)", 22, r.y + r.h / 2, kLabelFont);
    setColour(cr, kInk);
    drawText(cr, "Octave band (Hz)", r.x + r.w / 2, r.bottom() + 24, kLabelFont, HAlign::Centre, VAlign::Top);
}

void drawSpectrogram(cairo_t* cr, const Rect& r, const Rect& bar, const Spectrogram& spectrum,
                     double duration) {
    const double nyquist = spectrum.sampleRate / 2.0;
    // A logarithmic axis cannot start at zero. It starts at 20 Hz, as at 48 kHz, unless the sample
    // rate is under 400 Hz: at 200 Hz the Nyquist frequency is 100 Hz and the axis starts at 10
    // Hz.
    const double lowest = std::min(20.0, nyquist / 10.0);
    const LogScale f{lowest, nyquist, r.bottom(), r.y};
    const LinearScale x{0.0, duration, r.x, r.right()};
    // Painted first because it covers the panel; ticks and frame go on top, and the grid stays off
    // so that it does not cross the image.
    paintSpectrogram(cr, r, f, x, spectrum, kSpectrogramRangeDb);

    drawTimeAxis(cr, r, duration, true, false);
    std::vector<Tick> frequencyTicks;
    for (double hz : logTicks(lowest, nyquist)) frequencyTicks.push_back({f.toPixel(hz), frequencyLabel(hz)});
    drawTicks(cr, r, Side::Left, frequencyTicks, false);
    drawFrame(cr, r);
    char heading[160];
    std::snprintf(heading, sizeof heading,
                  "Spectrogram (left + right power, Hann %d points, dB relative to peak)", spectrum.fftSize);
    drawPanelTitle(cr, r, heading);
    drawUpwardText(cr, "Frequency (Hz)", 22, r.y + r.h / 2, kLabelFont);

    // Colour key.
    const LinearScale levels{-kSpectrogramRangeDb, 0.0, bar.bottom(), bar.y};
    for (int row = 0; row < static_cast<int>(bar.h); ++row) {
        // The level at the middle of the row is shifted and scaled from the range in dB to 0 at
        // the bottom and 1 at the top, the fraction levelColour takes.
        setColour(
            cr, levelColour((levels.toValue(bar.y + row + 0.5) + kSpectrogramRangeDb) / kSpectrogramRangeDb));
        cairo_rectangle(cr, bar.x, bar.y + row, bar.w, 1.0);
        cairo_fill(cr);
    }
    drawFrame(cr, bar);
    drawTicks(cr, bar, Side::Right, linearAxisTicks(levels, -kSpectrogramRangeDb, 0.0, 6, true), false);
    drawUpwardText(cr, "Level (dB)", bar.right() + 52, bar.y + bar.h / 2, kLabelFont);
}

// Shrinks, then if need be shortens, a heading to fit the width.
void drawHeading(cairo_t* cr, std::string text, double centreX, double y, double maxWidth) {
    // The size goes down in whole steps to 11 before any text is given up. Later widths include
    // the dots, so the shortened heading fits with them; the text is a copy, and the caller's
    // title stays whole.
    double size = 20.0;
    while (size > 11.0 && textWidth(cr, text, size, true) > maxWidth) size -= 1.0;
    bool cut = false;
    while (!text.empty() && textWidth(cr, text + (cut ? "..." : ""), size, true) > maxWidth) {
        // Drop one whole UTF-8 character.
        std::size_t end = text.size() - 1;
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
        // Bytes of the form 10xxxxxx continue a character, so end was moved back to its first
        // byte. For a last letter stored as C3 A9 it points at C3 and both bytes go; erasing one
        // alone would leave invalid UTF-8.
        text.erase(end);
        cut = true;
    }
    drawText(cr, cut ? text + "..." : text, centreX, y, size, HAlign::Centre, VAlign::Baseline, true);
}

double peakOf(const std::vector<float>& samples) {
    double peak = 0.0;
    for (float x : samples) peak = std::max(peak, static_cast<double>(std::fabs(x)));
    return peak;
}

// Full scale, 1.0, reads 0.0 dBFS and 0.5 reads -6.0 dBFS. Zero is answered first because its
// logarithm is minus infinity.
std::string dbfs(double peak) {
    if (!(peak > 0.0)) return "silent";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f dBFS", 20.0 * std::log10(peak));
    return text;
}

void drawPicture(cairo_t* cr, const IrPictureInput& input, const Channels& channels) {
    const double duration = static_cast<double>(input.frames) / input.sampleRate;
    setColour(cr, kPaper);
    cairo_paint(cr);
    cairo_set_line_width(cr, 1.0);

    // Points into the cleaned copies, so the analysis and the spectrogram work on the same samples
    // as the waveforms.
    const float* both[] = {channels.left.data(), channels.right.data()};
    quorelle::ReverbDecay ownDecay;
    // The analysis runs only when the caller brings no decay of its own. The result is kept in a
    // local of the whole function because the reference below may refer to it until the last panel
    // is drawn.
    if (!input.decay) ownDecay = quorelle::analyseReverbDecay(both, 2, input.frames, input.sampleRate);
    const quorelle::ReverbDecay& decay = input.decay ? *input.decay : ownDecay;

    setColour(cr, kInk);
    drawHeading(cr, input.title.empty() ? std::string("Impulse response") : input.title,
                kIrPictureWidth / 2.0, 30, kIrPictureWidth - 40.0);
    const double peakLeft = peakOf(channels.left);
    const double peakRight = peakOf(channels.right);
    char summary[256];
    std::snprintf(summary, sizeof summary, "%.2f s at %.0f Hz    peak: left %s, right %s%s", duration,
                  input.sampleRate, dbfs(peakLeft).c_str(), dbfs(peakRight).c_str(),
                  channels.nonFinite > 0 ? "    (samples that were not finite drawn as 0)" : "");
    setColour(cr, kMuted);
    drawText(cr, summary, kIrPictureWidth / 2.0, 52, kLabelFont, HAlign::Centre, VAlign::Baseline);

    // One level scale for both channels, so their levels compare.
    const LevelRange range = waveformLevelRange(std::max(peakLeft, peakRight));
    drawWaveform(cr, kLeftWavePanel, channels.left, range, kLeftColour, "Left", duration, false);
    drawWaveform(cr, kRightWavePanel, channels.right, range, kRightColour, "Right", duration, true);

    // The reverb is quoted by its mid-frequency T30 when the bands give one;
    // the curve and the fit drawn are the whole band's.
    std::string annotation = t30Annotation(decay.t30, decay.curveDb, input.setReverbTimeSeconds);
    std::string detail;
    // With a mid-frequency value the headline reads, for instance, "T30 2.10 s at 500 Hz-1 kHz
    // (set 2.00 s)", and the whole-band result moves to the smaller line. That line passes 0.0 as
    // the set time so that it is not stated twice.
    if (decay.t30Mid > 0.0) {
        char text[96];
        std::snprintf(text, sizeof text, "T30 %.2f s at 500 Hz-1 kHz", decay.t30Mid);
        annotation = text;
        if (input.setReverbTimeSeconds > 0.0) {
            std::snprintf(text, sizeof text, " (set %.2f s)", input.setReverbTimeSeconds);
            annotation += text;
        }
        detail =
            "whole band: " + t30Annotation(decay.t30, decay.curveDb, 0.0) + ", EDT " + secondsText(decay.edt);
    }
    drawDecay(cr, kDecayPanel, decay, input.sampleRate, duration, annotation, detail,
              input.decay ? "Energy decay of the reverb (wet signal, both channels)"
                          : "Energy decay (backward-integrated, both channels)");

    // About one spectrum column per pixel column.
    const auto plotWidth = static_cast<int64_t>(kSpectrumPanel.w);
    // Rounds up, so the number of hops does not exceed the panel width: 100000 frames over 900
    // pixels give a hop of 112 and about 893 steps. A response shorter than the panel is wide uses
    // a hop of 1.
    const int hop = static_cast<int>(std::max<int64_t>(1, (input.frames + plotWidth - 1) / plotWidth));
    const Spectrogram spectrum = computeSpectrogram(both, 2, input.frames, input.sampleRate,
                                                    spectrogramFftSize(input.sampleRate), hop);
    if (spectrum.columns > 0) drawSpectrogram(cr, kSpectrumPanel, kColourBar, spectrum, duration);

    drawBands(cr, kBandPanel, decay, input.setReverbTimeSeconds,
              input.decay ? "Reverb time per octave band (wet signal)" : "Reverb time per octave band");
}

// Uses the same wording as writeFileAtomically, so callers see one form of message whether the
// drawing or the writing failed.
std::string failure(const std::string& path, const std::string& reason) {
    return "cannot write '" + path + "': " + reason;
}

}  // namespace

// On failure it returns false with the reason in error; on success error is left as it was. The
// path is tested first because the later messages quote it, and nothing is written to disk until
// the drawing has succeeded.
bool writeIrPicture(const IrPictureInput& input, const std::string& path, std::string& error) {
    if (path.empty()) {
        error = "cannot write picture: no path given";
        return false;
    }
    if (input.left == nullptr || input.right == nullptr || input.frames <= 0) {
        error = failure(path, "no samples to draw");
        return false;
    }
    // Written as a negated comparison so that NaN is refused too. The rate divides the frame count
    // to give the duration, so zero or infinity would spoil the time axes.
    if (!(input.sampleRate > 0.0) || !std::isfinite(input.sampleRate)) {
        error = failure(path, "sample rate must be above 0");
        return false;
    }

    const Channels channels = sanitise(input);
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, kIrPictureWidth, kIrPictureHeight),
        &cairo_surface_destroy);
    // Declared after the surface, so the context is destroyed before the surface it draws on.
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(surface.get()), &cairo_destroy);
    drawPicture(cr.get(), input, channels);
    // Cairo keeps the first error in the context and ignores later drawing, and a surface that
    // could not be created puts its context in an error state. One test here therefore covers both
    // the creation and the drawing.
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) {
        error = failure(path, cairo_status_to_string(cairo_status(cr.get())));
        return false;
    }
    // Completes any pending drawing before the pixels are read for the PNG.
    cairo_surface_flush(surface.get());

    return writeFileAtomically(
        path,
        [&surface](const std::string& temporary, std::string& reason) {
            const cairo_status_t status = cairo_surface_write_to_png(surface.get(), temporary.c_str());
            if (status == CAIRO_STATUS_SUCCESS) return true;
            // For a write error errno names the cause, such as a full disk, and must be read
            // before another call changes it. For other statuses errno says nothing about the
            // failure, so cairo's own text is used.
            reason =
                status == CAIRO_STATUS_WRITE_ERROR ? std::strerror(errno) : cairo_status_to_string(status);
            return false;
        },
        error);
}

}  // namespace solenne_cli
