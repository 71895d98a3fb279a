#pragma once
// The reverb's impulse response as the command-line tool measures it.

#include <string>

#include "AudioFile.h"
#include "PluginSession.h"

namespace solenne_cli {

struct ImpulseResponse {
    Audio audio;              ///< stereo response to a unit impulse on both inputs
    double t30Seconds = 0.0;  ///< measured T30; 0 when the decay could not be measured
    double setReverbTime = 0.0;
};

/// Renders the response of a started stereo session for `frames` frames
/// (0: the plug-in's reported tail) and measures its decay.
ImpulseResponse renderImpulseResponse(PluginSession& session, double sampleRate, int64_t frames = 0);

/// Writes the picture of a response beside its audio; false with `error` on failure.
bool writeImpulsePicture(const ImpulseResponse& ir, const std::string& title, const std::string& path,
                         std::string& error);

}  // namespace solenne_cli
