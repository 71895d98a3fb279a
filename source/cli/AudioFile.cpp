/*
 * Moves audio between files and per-channel float vectors through libsndfile, which works on
 * interleaved frames, so both directions copy in blocks of 4096 frames. Reading decodes everything
 * first, then walks a WAV file's chunks separately to explain an empty or shortened result.
 * Writing picks the encoding from the final path's extension and fills a temporary file inside a
 * callback given to writeFileAtomically. The remaining functions inspect levels and formats
 * without touching a file.
 */
#include "AudioFile.h"

#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "irpicture/AtomicFile.h"

namespace solenne_cli {
namespace {

std::string lowerExtension(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const auto dot = path.find_last_of('.');
    // A dot before the last slash belongs to a directory: "takes.v2/room" has no extension, while
    // "takes.v2/room.WAV" gives "wav".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
    std::string ext = path.substr(dot + 1);
    // The unsigned char parameter matters: std::tolower is undefined for negative values other
    // than EOF, which a plain char can hold for non-ASCII bytes.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

// The result 0 means the extension cannot be written; isWritableFormat relies on it. An encoding
// changed here may also need a change in storesIntegerSamples.
int formatFor(const std::string& path) {
    const std::string ext = lowerExtension(path);
    if (ext == "wav") return SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    if (ext == "flac") return SF_FORMAT_FLAC | SF_FORMAT_PCM_24;
    if (ext == "aif" || ext == "aiff") return SF_FORMAT_AIFF | SF_FORMAT_PCM_24;
    if (ext == "ogg") return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    return 0;
}

uint32_t littleEndian32(const unsigned char* p) {
    // Built byte by byte, so the host's byte order does not matter: 00 01 00 00 gives 256. The
    // casts come before the shifts to keep a high top byte out of the sign bit of an int.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// For a RIFF WAV file: the bytes its data chunk announces and the bytes the
// file holds after the chunk's header. False for other files.
bool wavDataChunk(const std::string& path, uint64_t& announced, uint64_t& present) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    unsigned char header[12];
    bool found = false;
    if (std::fread(header, 1, 12, file) == 12 && std::memcmp(header, "RIFF", 4) == 0 &&
        std::memcmp(header + 8, "WAVE", 4) == 0) {
        unsigned char chunk[8];
        // Each chunk starts with a four-byte name and a four-byte size. Chunks ahead of the data
        // chunk are skipped by size; running out of headers leaves found false.
        while (std::fread(chunk, 1, 8, file) == 8) {
            const uint32_t size = littleEndian32(chunk + 4);
            if (std::memcmp(chunk, "data", 4) == 0) {
                const long start = std::ftell(file);
                std::fseek(file, 0, SEEK_END);
                const long end = std::ftell(file);
                announced = size;
                // Counts up to the end of the file, including any chunks after the data, so this
                // can exceed the announced size. Only a smaller value shows that data is lacking.
                present = end > start ? static_cast<uint64_t>(end - start) : 0;
                found = start >= 0;
                break;
            }
            // Chunks are padded to an even size.
            if (std::fseek(file, static_cast<long>(size + (size & 1u)), SEEK_CUR) != 0) break;
        }
    }
    std::fclose(file);
    return found;
}

}  // namespace

// The caller's audio is assigned only once every check has passed, so a failed read leaves it as
// it was. The note is written only for a shortened file and is not cleared otherwise.
bool readAudio(const std::string& path, Audio& audio, std::string& error, std::string* note) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        // Without a handle, libsndfile reports the error of the last failed open.
        error = sf_strerror(nullptr);
        return false;
    }
    if (info.channels < 1 || info.channels > 2) {
        error = "has " + std::to_string(info.channels) + " channels; only mono and stereo are supported";
        sf_close(file);
        return false;
    }
    if (info.samplerate < 1000 || info.samplerate > 768000) {
        error = "has an unsupported sample rate of " + std::to_string(info.samplerate) + " Hz";
        sf_close(file);
        return false;
    }
    const auto channels = static_cast<size_t>(info.channels);
    std::vector<float> interleaved;
    std::vector<float> chunk(4096 * channels);
    for (;;) {
        const sf_count_t got = sf_readf_float(file, chunk.data(), 4096);
        if (got <= 0) break;
        // The read counts frames, not samples: a final stereo block of 100 frames appends 200
        // floats and leaves the stale rest of the chunk out.
        interleaved.insert(interleaved.end(), chunk.begin(),
                           chunk.begin() + got * static_cast<sf_count_t>(channels));
    }
    // The loop ends alike at the end of the file and on a decoding error; this tells them apart,
    // and must run while the handle is still open.
    if (sf_error(file) != SF_ERR_NO_ERROR) {
        error = sf_strerror(file);
        sf_close(file);
        return false;
    }
    sf_close(file);
    const size_t frames = interleaved.size() / channels;
    uint64_t announced = 0, present = 0;
    const bool isWav = wavDataChunk(path, announced, present);
    if (frames == 0) {
        error = isWav && announced > 0
                    ? "holds no audio: its data chunk announces " + std::to_string(announced) +
                          " bytes and the file ends before any of them"
                    : "holds no audio";
        return false;
    }
    if (note && isWav && present < announced && announced != 0xffffffffu) {
        // 0xffffffff: a writer that never came back to fill the size in (a stream).
        *note = "is cut short: its data chunk announces " + std::to_string(announced) +
                " bytes, the file holds " + std::to_string(present) + "; using the " +
                std::to_string(frames) + " frames that are there";
    }
    audio.sampleRate = info.samplerate;
    audio.channels.assign(channels, std::vector<float>(frames));
    // Frame i of channel c sits at i * channels + c: in stereo, frame 3 of the second channel is
    // sample 7.
    for (size_t i = 0; i < frames; ++i)
        for (size_t c = 0; c < channels; ++c) audio.channels[c][i] = interleaved[i * channels + c];
    return true;
}

bool isWritableFormat(const std::string& path, std::string& error) {
    if (formatFor(path) != 0) return true;
    error = "unsupported output format '." + lowerExtension(path) + "' (use .wav, .flac, .aiff or .ogg)";
    return false;
}

bool writeAudio(const std::string& path, const Audio& audio, std::string& error) {
    // Checked before any temporary file is made. The reason arrives in error and is then wrapped
    // with the path.
    if (!isWritableFormat(path, error)) {
        error = "cannot write '" + path + "': " + error;
        return false;
    }
    if (audio.channels.empty()) {
        error = "cannot write '" + path + "': no audio to write";
        return false;
    }
    return writeFileAtomically(
        path,
        [&](const std::string& temporary, std::string& reason) {
            SF_INFO info{};
            info.samplerate = static_cast<int>(std::lround(audio.sampleRate));
            info.channels = static_cast<int>(audio.channels.size());
            // The format follows the destination path, not the temporary name, whose extension
            // need not match.
            info.format = formatFor(path);
            SNDFILE* file = sf_open(temporary.c_str(), SFM_WRITE, &info);
            if (!file) {
                reason = sf_strerror(nullptr);
                return false;
            }
            // Formats with integer samples clip rather than wrap around.
            sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
            const auto channels = audio.channels.size();
            const auto frames = static_cast<size_t>(audio.frames());
            std::vector<float> chunk(4096 * channels);
            bool ok = true;
            // The frame count comes from the first channel, so the others must be at least as
            // long. With 10000 frames the blocks are 4096, 4096 and 1808; a short write clears ok
            // and ends the loop.
            for (size_t start = 0; start < frames && ok; start += 4096) {
                const size_t n = std::min<size_t>(4096, frames - start);
                for (size_t i = 0; i < n; ++i) {
                    for (size_t c = 0; c < channels; ++c)
                        chunk[i * channels + c] = audio.channels[c][start + i];
                }
                ok = sf_writef_float(file, chunk.data(), static_cast<sf_count_t>(n)) ==
                     static_cast<sf_count_t>(n);
            }
            // Fetched before closing, which frees the handle the message belongs to.
            if (!ok) reason = sf_strerror(file);
            // The close comes first in the condition so that it also runs after a failed write.
            // Its own failure counts too, but does not replace an earlier reason.
            if (sf_close(file) != 0 && ok) {
                reason = "cannot finish writing the file";
                ok = false;
            }
            return ok;
        },
        error);
}

bool storesIntegerSamples(const std::string& path) {
    const std::string ext = lowerExtension(path);
    return ext == "flac" || ext == "aif" || ext == "aiff";
}

int64_t samplesBeyondFullScale(const Audio& audio) {
    int64_t count = 0;
    for (const auto& channel : audio.channels)
        for (float x : channel) count += std::fabs(x) > 1.0f ? 1 : 0;
    return count;
}

float peakLevel(const Audio& audio) {
    float peak = 0.0f;
    for (const auto& channel : audio.channels)
        for (float x : channel) peak = std::max(peak, std::fabs(x));
    return peak;
}

}  // namespace solenne_cli
