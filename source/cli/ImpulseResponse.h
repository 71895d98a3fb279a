#pragma once
// The reverb's impulse response as the command-line tool measures it.

#include <string>

#include "AudioFile.h"
#include "PluginSession.h"
#include "analysis/ReverbDecay.h"

namespace solenne_cli {

struct ImpulseResponse {
    Audio audio;                  ///< stereo response to a unit impulse on both inputs, as set
    Audio wet;                    ///< the same with the mix at 100 %: the reverb alone
    quorelle::ReverbDecay decay;  ///< measured on `wet`
    double setReverbTime = 0.0;   ///< as the controller shows it; 0 when unknown
    std::string description;      ///< what was applied, e.g. "[FP] Wash, ReverbTime=2.5"
};

/// Opens the plug-in with `options`, renders its response at `sampleRate`
/// for `frames` frames (0: the plug-in's reported tail, capped when it is
/// endless; see PluginSession::automaticTail), renders it again
/// with the mix at 100 % and measures the decay of that. False with `error`
/// when the plug-in cannot be opened or started.
bool measureImpulseResponse(const SessionOptions& options, double sampleRate, int64_t frames,
                            ImpulseResponse& ir, std::string& error);

/// "2.41 s", or "-" for 0 (not measured).
std::string secondsText(double seconds);

/// The decay figures as `solenne ir` prints them: a line with the
/// mid-frequency T30 and EDT and the set time, then a table of T30 and EDT
/// in each octave band and over the whole band ("all").
std::string decayReport(const ImpulseResponse& ir);

/// Writes the picture of a response beside its audio; false with `error` on failure.
bool writeImpulsePicture(const ImpulseResponse& ir, const std::string& title, const std::string& path,
                         std::string& error);

}  // namespace solenne_cli
