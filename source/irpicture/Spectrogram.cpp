/*
 * Turns multi-channel samples into a grid of dB levels and paints that grid into a cairo plot.
 * computeSpectrogram runs one windowed real FFT per column and channel, adds up the power, then
 * scales the whole grid by its loudest cell, so no level is known until the last column is done.
 * paintSpectrogram works backwards from the picture: each pixel goes through the time and
 * frequency scales to a column and one or more bins. Bad input yields a result with 0 columns,
 * which the painter accepts and draws nothing for.
 */
#include "irpicture/Spectrogram.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace solenne_cli {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Memory from fftwf_malloc has to go back through fftwf_free; the default deleter would call
// delete on it.
struct FftwFree {
    void operator()(void* p) const { fftwf_free(p); }
};
struct PlanDestroy {
    void operator()(fftwf_plan_s* p) const { fftwf_destroy_plan(p); }
};

bool isPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

}  // namespace

// Doubles from 256 until 80 ms fit: 48000 Hz wants 3840 frames and gets 4096. A rate that is zero,
// negative or not a number fails the comparison at once and gives 256.
int spectrogramFftSize(double sampleRate) {
    int size = 256;
    const double wanted = sampleRate * 0.08;
    while (size < 16384 && size < wanted) {
        size *= 2;
    }
    return size;
}

Spectrogram computeSpectrogram(const float* const* channels, int numChannels, int64_t frames,
                               double sampleRate, int fftSize, int hop) {
    Spectrogram result;
    // Written as !(sampleRate > 0.0) so that a NaN rate is refused too.
    if (channels == nullptr || numChannels <= 0 || frames <= 0 || !(sampleRate > 0.0) || fftSize < 16 ||
        !isPowerOfTwo(fftSize) || hop < 1) {
        return result;
    }
    for (int c = 0; c < numChannels; ++c) {
        if (channels[c] == nullptr) return result;
    }

    const int bins = fftSize / 2 + 1;
    std::unique_ptr<float, FftwFree> input(
        static_cast<float*>(fftwf_malloc(sizeof(float) * static_cast<std::size_t>(fftSize))));
    std::unique_ptr<fftwf_complex, FftwFree> output(
        static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * static_cast<std::size_t>(bins))));
    if (!input || !output) return result;
    // The plan is bound to these two buffers, so each execute reads input and writes output.
    // Declared after them, it is destroyed before they are freed.
    std::unique_ptr<fftwf_plan_s, PlanDestroy> plan(
        fftwf_plan_dft_r2c_1d(fftSize, input.get(), output.get(), FFTW_ESTIMATE));
    if (!plan) return result;

    std::vector<float> window(static_cast<std::size_t>(fftSize));
    for (int n = 0; n < fftSize; ++n) {
        // Periodic Hann: overlapping windows sum to a constant.
        window[static_cast<std::size_t>(n)] =
            static_cast<float>(0.5 - 0.5 * std::cos(2.0 * kPi * n / fftSize));
    }

    // Rounds up, so 1000 frames with hop 256 give 4 columns, centred on 0, 256, 512 and 768.
    const int64_t columns = (frames + hop - 1) / hop;
    result.fftSize = fftSize;
    result.hop = hop;
    result.columns = static_cast<int>(columns);
    result.bins = bins;
    result.sampleRate = sampleRate;

    std::vector<double> power(static_cast<std::size_t>(columns) * static_cast<std::size_t>(bins), 0.0);
    const int64_t half = fftSize / 2;
    for (int64_t column = 0; column < columns; ++column) {
        // Half a window before the centre: with fftSize 4096, column 0 starts at -2048, and frame
        // 0 meets the window's maximum at n = 2048.
        const int64_t start = column * hop - half;
        double* row = &power[static_cast<std::size_t>(column) * static_cast<std::size_t>(bins)];
        for (int c = 0; c < numChannels; ++c) {
            const float* samples = channels[c];
            float* in = input.get();
            for (int n = 0; n < fftSize; ++n) {
                const int64_t frame = start + n;
                const float x = (frame >= 0 && frame < frames) ? samples[frame] : 0.0f;
                in[n] = x * window[static_cast<std::size_t>(n)];
            }
            fftwf_execute(plan.get());
            const fftwf_complex* out = output.get();
            for (int k = 0; k < bins; ++k) {
                const double re = out[k][0];
                const double im = out[k][1];
                // Power is added rather than amplitude, so channels in opposite phase do not
                // cancel.
                row[k] += re * re + im * im;
            }
        }
    }

    double peak = 0.0;
    for (double p : power) {
        // An infinite peak would push every finite cell down to the floor, so such cells do not
        // count.
        if (std::isfinite(p)) peak = std::max(peak, p);
    }
    // Silent and non-finite cells keep this floor, as does the whole grid when the peak is 0,
    // which avoids dividing by it.
    result.levelDb.resize(power.size(), kSpectrogramFloorDb);
    if (peak > 0.0) {
        for (std::size_t i = 0; i < power.size(); ++i) {
            const double p = power[i];
            if (p > 0.0 && std::isfinite(p)) {
                result.levelDb[i] =
                    std::max(kSpectrogramFloorDb, static_cast<float>(10.0 * std::log10(p / peak)));
            }
        }
    }
    return result;
}

namespace {

// Per image row, which bins it shows: one interpolated point when the row is
// narrower than a bin (low end of the log axis), else the mean of its bins.
struct RowBins {
    int first = 0;
    int last = 0;
    double frac = 0.0;
    bool interpolate = false;
};

std::vector<RowBins> rowBins(const LogScale& f, const Rect& r, const Spectrogram& spectrum) {
    const double binHz = spectrum.sampleRate / spectrum.fftSize;
    const int lastBin = spectrum.bins - 1;
    std::vector<RowBins> rows(static_cast<std::size_t>(r.h));
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const double edge = r.y + static_cast<double>(row);
        const double top = f.toValue(edge) / binHz;
        const double bottom = f.toValue(edge + 1.0) / binHz;
        RowBins& rb = rows[row];
        // Rows are measured in bins. At 48000 Hz and fftSize 4096 a bin is about 11.7 Hz, so a row
        // from 100 to 101 Hz is interpolated between bins 8 and 9.
        if (top - bottom < 1.0) {
            const double centre = std::min(f.toValue(edge + 0.5) / binHz, static_cast<double>(lastBin));
            rb.interpolate = true;
            // Stopping at lastBin - 1 keeps first + 1 readable; at the very last bin frac becomes
            // 1.
            rb.first = std::min(static_cast<int>(centre), lastBin - 1);
            rb.frac = centre - rb.first;
        } else {
            // Takes the bins whose centres lie in the row: 1500.4 to 1503.2 gives 1501 to 1503.
            // last is not allowed below first, so the mean divides by at least 1.
            rb.first = std::clamp(static_cast<int>(std::ceil(bottom)), 0, lastBin);
            rb.last = std::clamp(static_cast<int>(std::floor(top)), rb.first, lastBin);
        }
    }
    return rows;
}

uint32_t packedPixel(double levelDb, double rangeDb) {
    const Rgb c = levelColour((levelDb + rangeDb) / rangeDb);
    const auto byte = [](double v) { return static_cast<uint32_t>(std::lround(v * 255.0)); };
    return (byte(c.r) << 16) | (byte(c.g) << 8) | byte(c.b);
}

}  // namespace

void paintSpectrogram(cairo_t* cr, const Rect& r, const LogScale& frequency, const LinearScale& time,
                      const Spectrogram& spectrum, double rangeDb) {
    // Interpolation reads two neighbouring bins, hence the minimum of 2.
    if (spectrum.columns <= 0 || spectrum.bins < 2 || !(rangeDb > 0.0)) return;
    const int width = static_cast<int>(r.w);
    const int height = static_cast<int>(r.h);
    const std::vector<RowBins> rows = rowBins(frequency, r, spectrum);

    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_flush(image);
        unsigned char* data = cairo_image_surface_get_data(image);
        const int stride = cairo_image_surface_get_stride(image);
        for (int i = 0; i < width; ++i) {
            const double t = time.toValue(r.x + i + 0.5);
            // Nearest column, the inverse of columnTime: 0.1 s at 48000 Hz with hop 256 is 18.75,
            // so column 19. Times outside the response repeat the edge column.
            const int column =
                std::clamp(static_cast<int>(std::lround(t * spectrum.sampleRate / spectrum.hop)), 0,
                           spectrum.columns - 1);
            for (int row = 0; row < height; ++row) {
                const RowBins& rb = rows[static_cast<std::size_t>(row)];
                double level = 0.0;
                if (rb.interpolate) {
                    level = spectrum.at(column, rb.first) * (1.0 - rb.frac) +
                            spectrum.at(column, rb.first + 1) * rb.frac;
                } else {
                    for (int b = rb.first; b <= rb.last; ++b) level += spectrum.at(column, b);
                    level /= (rb.last - rb.first + 1);
                }
                const uint32_t pixel = packedPixel(level, rangeDb);
                std::memcpy(
                    data + static_cast<std::ptrdiff_t>(row) * stride + static_cast<std::ptrdiff_t>(i) * 4,
                    &pixel, sizeof pixel);
            }
        }
        // Cairo must be told of pixels written behind its back, just as the flush had to precede
        // them.
        cairo_surface_mark_dirty(image);
        cairo_set_source_surface(cr, image, r.x, r.y);
        cairo_paint(cr);
    }
    cairo_surface_destroy(image);
}

}  // namespace solenne_cli
