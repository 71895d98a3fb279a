#pragma once
// Audio files through libsndfile: reading any format it knows, writing by the
// output's extension, always through a temporary file renamed on success.

#include <cstdint>
#include <string>
#include <vector>

namespace solenne_cli {

/// Non-interleaved audio: one vector per channel, all of the same length.
struct Audio {
    double sampleRate = 48000.0;
    std::vector<std::vector<float>> channels;

    int64_t frames() const { return channels.empty() ? 0 : static_cast<int64_t>(channels[0].size()); }
};

/// Reads a file. On failure returns false and sets `error` to the reason; a
/// file without a single frame is such a failure. When the file is damaged but
/// readable (a WAV whose data chunk is cut short), `note` (when given) says so
/// and the frames that are there are read.
bool readAudio(const std::string& path, Audio& audio, std::string& error, std::string* note = nullptr);

/// True when `path`'s extension names a format we write (.wav, .flac, .aif/.aiff, .ogg).
bool isWritableFormat(const std::string& path, std::string& error);

/// Writes `audio` to `path`: 32-bit float WAV, 24-bit FLAC or AIFF, or Ogg Vorbis by
/// extension, through a temporary file (see writeFileAtomically). On failure
/// `error` reads "cannot write 'PATH': REASON".
bool writeAudio(const std::string& path, const Audio& audio, std::string& error);

/// Peak absolute sample value over all channels.
float peakLevel(const Audio& audio);

/// True when `path`'s format stores integer samples (FLAC, AIFF), which clip
/// beyond full scale.
bool storesIntegerSamples(const std::string& path);

/// Samples beyond full scale (magnitude above 1), over all channels.
int64_t samplesBeyondFullScale(const Audio& audio);

}  // namespace solenne_cli
