// lv2apply, lilv's command-line host, renders a file through the built
// bundle: the output has the input's length and carries the reverberation.

#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/TestSignals.h"

namespace fs = std::filesystem;

namespace {

// Writes a short stereo file of noise followed by silence, runs the host on it as a separate
// process, then reads the result back and measures what sounds after the input has stopped.
// Everything passes through files in a fresh temporary folder.
constexpr int kRate = 48000;
constexpr sf_count_t kFrames = kRate * 3 / 4;
// 12000 of the 36000 frames carry noise, leaving half a second in which just the tail can sound.
constexpr sf_count_t kSoundingFrames = kRate / 4;

bool writeStereo(const fs::path& path, const std::vector<float>& interleaved) {
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) return false;
    const sf_count_t frames = static_cast<sf_count_t>(interleaved.size() / 2);
    const bool written = sf_writef_float(file, interleaved.data(), frames) == frames;
    // sf_close comes first in the condition so that the file is closed even after a short write.
    return sf_close(file) == 0 && written;
}

/// The samples of a file, interleaved; none when it cannot be read.
std::vector<float> readFloats(const fs::path& path, SF_INFO& info) {
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    EXPECT_TRUE(file) << path << ": " << sf_strerror(nullptr);
    if (!file) return {};
    std::vector<float> samples(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
    EXPECT_EQ(sf_readf_float(file, samples.data(), info.frames), info.frames);
    sf_close(file);
    return samples;
}

TEST(Lv2Apply, RendersAFileThroughTheBundleAsTheCommandLineDoes) {
#ifdef SOLENNE_SANITIZED
    GTEST_SKIP() << "lv2apply is not instrumented, so it cannot load the instrumented library";
#endif
    char folder[] = "/tmp/solenne-lv2apply-XXXXXX";
    ASSERT_TRUE(mkdtemp(folder));
    const fs::path root = folder;
    // LV2_PATH holds this bundle and nothing else.
    fs::create_directories(root / "lv2");
    fs::create_directory_symlink(SOLENNE_LV2_BUNDLE, root / "lv2/Solenne.lv2");

    std::vector<float> input(static_cast<size_t>(kFrames) * 2, 0.0f);
    const std::vector<float> noise = testsupport::noise(static_cast<size_t>(kSoundingFrames) * 2, 9);
    std::copy(noise.begin(), noise.end(), input.begin());
    ASSERT_TRUE(writeStereo(root / "in.wav", input));

    // The wet sound only, with the cuts, the width, ducking and a synced
    // pre-delay in use (lv2apply sends no time: 120 BPM, as the command line
    // without a tempo).
    const std::string command = "env LV2_PATH='" + (root / "lv2").string() + "' '" SOLENNE_LV2APPLY "' -i '" +
                                (root / "in.wav").string() + "' -o '" + (root / "out.wav").string() +
                                "' -c mix 100 -c reverb_time 1.5 -c low_cut 150 -c high_cut 9000 -c width 160"
                                " -c ducking 10 -c predelay_sync 7"
                                " https://www.tamsk.audio/lv2/solenne 2>'" +
                                (root / "err.txt").string() + "'";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;

    SF_INFO info{};
    const std::vector<float> output = readFloats(root / "out.wav", info);
    EXPECT_EQ(info.frames, kFrames);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.samplerate, kRate);

    // The command line renders the same file through the VST3 bundle with the
    // same settings: the same bits.
    const std::string render = "'" SOLENNE_CLI "' render '" + (root / "in.wav").string() + "' '" +
                               (root / "render.wav").string() +
                               "' --plugin '" SOLENNE_TEST_BUNDLE
                               "' --tail 0 --quiet --set MasterMix=100 --set ReverbTime=1.5"
                               " --set 'Low Cut=150' --set 'High Cut=9000' --set Width=160"
                               " --set Ducking=10 --set 'PreDelay Sync=1/8'";
    const int rendered = std::system(render.c_str());
    EXPECT_TRUE(WIFEXITED(rendered) && WEXITSTATUS(rendered) == 0) << render;
    SF_INFO renderInfo{};
    const std::vector<float> reference = readFloats(root / "render.wav", renderInfo);
    ASSERT_EQ(reference.size(), output.size());
    for (size_t i = 0; i < output.size(); ++i)
        ASSERT_EQ(std::memcmp(&output[i], &reference[i], sizeof(float)), 0)
            << "sample " << i << ": lv2apply " << output[i] << ", solenne render " << reference[i];

    // After the input falls silent, both channels still ring.
    if (info.channels == 2) {
        double energy[2] = {0.0, 0.0};
        for (sf_count_t i = kSoundingFrames; i < info.frames; ++i)
            for (int c = 0; c < 2; ++c) energy[c] += std::pow(output[static_cast<size_t>(i * 2 + c)], 2.0);
        EXPECT_GT(energy[0], 1e-3);
        EXPECT_GT(energy[1], 1e-3);
    }
    fs::remove_all(root);
}

}  // namespace
