#pragma once
// The impulse-response picture of `solenne ir --png`: both channels' levels
// over time, the reverb's energy decay curve with its T30 fit, a spectrogram,
// and the reverb time in each octave band, in one PNG meant to be read at a
// glance.

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/DecayAnalysis.h"
#include "analysis/ReverbDecay.h"
#include "irpicture/PlotRect.h"

namespace solenne_cli {

constexpr int kIrPictureWidth = 1200;
constexpr int kIrPictureHeight = 1160;

/// Where the panels sit in the picture.
constexpr Rect kLeftWavePanel{80, 88, 480, 130};
constexpr Rect kRightWavePanel{80, 262, 480, 130};
constexpr Rect kDecayPanel{680, 88, 480, 304};
constexpr Rect kSpectrumPanel{80, 478, 1000, 352};
constexpr Rect kBandPanel{80, 920, 1000, 180};

/// Levels the decay panel shows, in dB relative to the total energy.
constexpr double kDecayPlotFloorDb = -90.0;
/// Range of the level panels below their top, in dB.
constexpr double kWaveformRangeDb = 100.0;
/// Range of the spectrogram's colours below its loudest cell, in dB.
constexpr double kSpectrogramRangeDb = 100.0;

struct IrPictureInput {
    const float* left = nullptr;   ///< `frames` samples
    const float* right = nullptr;  ///< `frames` samples
    int64_t frames = 0;
    double sampleRate = 0.0;
    double setReverbTimeSeconds = 0.0;  ///< <= 0 when unknown
    std::string title;                  ///< e.g. "[FP] Wash  -  48000 Hz"
    /// The decay figures to show, measured on the reverb alone (the response
    /// with the mix at 100 %); nullptr: measure the response drawn.
    const quorelle::ReverbDecay* decay = nullptr;
};

/// Draws the picture and writes it as PNG to `path`. Returns false and sets
/// `error` (one short line naming the path) when the input is unusable (no
/// channel data, a sample rate <= 0) or the file cannot be written. Writes to
/// a temporary file beside `path` and renames it on success, so a failure
/// never leaves a half file or destroys an existing `path`.
bool writeIrPicture(const IrPictureInput& input, const std::string& path, std::string& error);

// Pieces of the picture that compute numbers, for the tests.

/// The level panels' scale: the top is the next multiple of 10 dB at or above
/// the peak (0 dBFS at the least), the bottom kWaveformRangeDb below it.
struct LevelRange {
    double bottomDb = -kWaveformRangeDb;
    double topDb = 0.0;
};
LevelRange waveformLevelRange(double peak);

/// The peak level (dBFS) of each of `columns` equal stretches of `samples`,
/// each running into the next one's first sample so that columns join up;
/// -infinity for a silent stretch.
std::vector<double> columnPeaksDb(const std::vector<float>& samples, int columns);

/// The fitted decay line, level(t) = interceptDb + slopeDbPerSecond * t,
/// with t in seconds from frame 0.
struct DecayLine {
    double interceptDb = 0.0;
    double slopeDbPerSecond = 0.0;
    double levelAt(double seconds) const { return interceptDb + slopeDbPerSecond * seconds; }
};

/// The least-squares line that `measurement` (a valid T30 of the response
/// whose energy decay curve is `curveDb`) was fitted with, rebuilt from the
/// curve between its start and end times.
DecayLine fittedDecayLine(const std::vector<double>& curveDb, double sampleRate,
                          const quorelle::DecayMeasurement& measurement);

/// The T30 annotation: "T30 2.41 s (set 2.50 s)", without the set time when
/// it is unknown, or the reason there is no measurement ("T30 invalid: decay
/// never reaches -35 dB", "T30 invalid: response ends before its decay falls
/// 45 dB", or "T30 invalid: silent response").
std::string t30Annotation(const quorelle::DecayMeasurement& measurement, const std::vector<double>& curveDb,
                          double setReverbTimeSeconds);

}  // namespace solenne_cli
