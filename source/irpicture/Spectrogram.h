#pragma once
// Short-time spectrum of a (multi-channel) response for the pictures: Hann
// window, power summed over the channels, levels in dB relative to the
// loudest cell.

#include <cstdint>
#include <vector>

#include "irpicture/PlotCanvas.h"

namespace solenne_cli {

/// Level of a cell that holds no energy at all.
constexpr float kSpectrogramFloorDb = -200.0f;

struct Spectrogram {
    int fftSize = 0;
    int hop = 0;  ///< frames between column centres
    int columns = 0;
    int bins = 0;  ///< fftSize / 2 + 1: 0 Hz to Nyquist
    double sampleRate = 0.0;
    /// levelDb[column * bins + bin]: dB relative to the loudest cell (so the
    /// loudest is 0), never below kSpectrogramFloorDb.
    std::vector<float> levelDb;

    float at(int column, int bin) const {
        return levelDb[static_cast<std::size_t>(column) * static_cast<std::size_t>(bins) +
                       static_cast<std::size_t>(bin)];
    }
    double binFrequency(int bin) const { return bin * sampleRate / fftSize; }
    /// Column k is centred on frame k * hop, so column 0 shows the onset.
    double columnTime(int column) const { return static_cast<double>(column) * hop / sampleRate; }
};

/// A transform length of about 80 ms at this rate (a power of two, 256 to
/// 16384): fine enough in frequency for the low end of a log axis, short
/// against any reverberation time worth drawing.
int spectrogramFftSize(double sampleRate);

/// The spectrogram of `channels` (numChannels arrays of `frames` samples).
/// Columns are centred on frames 0, hop, 2 hop, ... while the centre lies in
/// the response; samples beyond either end count as silence. fftSize is a
/// power of two >= 16 and hop >= 1. Returns an empty spectrogram (0 columns)
/// for bad arguments or no frames. Plans FFTW transforms, which is not safe
/// alongside other threads planning at the same time.
Spectrogram computeSpectrogram(const float* const* channels, int numChannels, int64_t frames,
                               double sampleRate, int fftSize, int hop);

/// Paints `spectrum` over plot `r` at one pixel per cell of the picture: time
/// along `time` (seconds), frequency along `frequency` (Hz, log), levels from
/// -rangeDb to 0 dB through levelColour. A pixel row narrower than a bin
/// interpolates between bins; a wider one shows the mean level of its bins.
void paintSpectrogram(cairo_t* cr, const Rect& r, const LogScale& frequency, const LinearScale& time,
                      const Spectrogram& spectrum, double rangeDb);

}  // namespace solenne_cli
