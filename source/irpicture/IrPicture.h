#pragma once
// The impulse-response picture of `solenne ir --png`: both channels'
// waveforms, the energy decay curve with its T30 fit, and a spectrogram, in
// one PNG meant to be read at a glance.

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/DecayAnalysis.h"

namespace solenne_cli {

constexpr int kIrPictureWidth = 1200;
constexpr int kIrPictureHeight = 900;

/// Levels the decay panel shows, in dB relative to the total energy.
constexpr double kDecayPlotFloorDb = -90.0;
/// Range of the spectrogram's colours below its loudest cell, in dB.
constexpr double kSpectrogramRangeDb = 100.0;

struct IrPictureInput {
    const float* left = nullptr;   ///< `frames` samples
    const float* right = nullptr;  ///< `frames` samples
    int64_t frames = 0;
    double sampleRate = 0.0;
    double setReverbTimeSeconds = 0.0;  ///< <= 0 when unknown
    std::string title;                  ///< e.g. "[FP] Wash  -  48000 Hz"
};

/// Draws the picture and writes it as PNG to `path`. Returns false and sets
/// `error` (one short line naming the path) when the input is unusable (no
/// channel data, a sample rate <= 0) or the file cannot be written. Writes to
/// a temporary file beside `path` and renames it on success, so a failure
/// never leaves a half file or destroys an existing `path`.
bool writeIrPicture(const IrPictureInput& input, const std::string& path, std::string& error);

// Pieces of the picture that compute numbers, for the tests.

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
/// never reaches -35 dB", or "T30 invalid: silent response").
std::string t30Annotation(const quorelle::DecayMeasurement& measurement, const std::vector<double>& curveDb,
                          double setReverbTimeSeconds);

}  // namespace solenne_cli
