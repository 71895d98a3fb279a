// `solenne ir`: the reverb's decay figures it prints (the reverb alone, whole
// band and octave bands), how they hold across presets, rates and the mix,
// and the outputs it refuses to write over.

#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "CliTestSupport.h"

namespace {

std::string plugin() { return std::string(" --plugin '") + SOLENNE_TEST_BUNDLE + "'"; }

// What `ir` prints, read back: the headline figures and the octave-band table
// (columns by their heading: "125" ... "8k", "all" for the whole band).
struct IrReport {
    double t30 = 0.0;
    double edt = 0.0;
    double set = 0.0;
    std::map<std::string, double> bandT30;
    std::string decayText;  ///< everything after the first line
};

bool parseReport(const std::string& out, IrReport& report) {
    std::istringstream lines(out);
    std::string line;
    std::vector<std::string> headings;
    std::getline(lines, line);  // the file, its length and the settings
    while (std::getline(lines, line)) {
        report.decayText += line + "\n";
        const auto t30 = line.find(": T30 ");
        if (t30 != std::string::npos) {
            const auto set = line.find("set ");
            if (std::sscanf(line.c_str() + t30, ": T30 %lf s, EDT %lf s", &report.t30, &report.edt) != 2 ||
                set == std::string::npos || std::sscanf(line.c_str() + set, "set %lf s", &report.set) != 1)
                return false;
        }
        std::istringstream words(line);
        std::string first, second;
        words >> first >> second;
        if (first == "octave") {
            for (std::string word; words >> word;) headings.push_back(word);
        } else if (first == "T30" && second == "(s)") {
            for (const std::string& heading : headings) {
                std::string cell;
                words >> cell;
                report.bandT30[heading] = cell == "-" ? 0.0 : std::atof(cell.c_str());
            }
        }
    }
    return report.t30 > 0.0 && report.bandT30.size() >= 8;
}

IrReport measure(const std::string& args) {
    char dir[] = "/tmp/solenne-ir-XXXXXX";
    IrReport report;
    if (!mkdtemp(dir)) {
        ADD_FAILURE() << "no temporary folder";
        return report;
    }
    const std::string wav = std::string(dir) + "/ir.wav";
    const CliResult r = runCli("ir '" + wav + "'" + plugin() + " " + args);
    std::remove(wav.c_str());
    rmdir(dir);
    EXPECT_EQ(r.exitCode, 0) << args << ": " << r.err;
    EXPECT_TRUE(parseReport(r.out, report)) << args << ":\n" << r.out;
    return report;
}

// The printed T30 (the 500 Hz and 1 kHz octaves of the reverb alone) against
// the presets' reverb times. At 48 kHz every factory preset but Slap-Back
// reads within 4.5 % of its setting (Drum Room, 0.94 s for 0.90 s, is the
// farthest), hence 7 %. The figure this replaced, fitted to the response with
// its dry sound, read Warm Hall 1.75 s and Drum Room 0.63 s; over the whole
// band of the reverb alone they read 2.20 s and 0.84 s, early reflections
// above the octave bands pulling the curve down.
//
// Slap-Back is left out: its early reflections are 70 % of its wet sound and
// fill most of the first 30 dB of a 0.6 s decay, which reads 0.89 s (0.61 s
// with Early/Late at 0, the late sound alone).
TEST(IrReverbTime, PrintedT30IsNearThePresetsReverbTime) {
    const struct {
        const char* preset;
        double set;
    } cases[] = {{"Warm Hall", 2.6},  {"Drum Room", 0.9},      {"Bright Hall", 2.8},  {"Chamber", 1.6},
                 {"Wash", 8.0},       {"State Capitol", 5.0},  {"Voice Over 1", 1.4}, {"Plate Wanna-Be", 2.0},
                 {"Ambience 1", 2.5}, {"Public Restroom", 3.0}};
    for (const auto& c : cases) {
        const IrReport report = measure(std::string("--preset '") + c.preset + "'");
        EXPECT_DOUBLE_EQ(report.set, c.set) << c.preset;
        EXPECT_NEAR(report.t30, c.set, 0.07 * c.set) << c.preset << ":\n" << report.decayText;
    }
}

// The same preset measures the same at every common rate: the printed T30
// within 2 % (they agree to 0.5 %), the bands up to 2 kHz within 3 %. (The
// 4k and 8k bands and the whole band move with the plug-in's damping, which
// is not quite the same filter at every rate, and with the energy above 8 kHz.)
TEST(IrReverbTime, AgreesAcrossSampleRates) {
    for (const char* preset : {"Warm Hall", "Drum Room"}) {
        const IrReport reference = measure(std::string("--rate 48000 --preset '") + preset + "'");
        for (int rate : {44100, 96000, 192000}) {
            const IrReport report =
                measure("--rate " + std::to_string(rate) + " --preset '" + std::string(preset) + "'");
            EXPECT_NEAR(report.t30, reference.t30, 0.02 * reference.t30) << preset << " at " << rate;
            for (const char* band : {"125", "250", "500", "1k", "2k"}) {
                const double expected = reference.bandT30.at(band);
                EXPECT_NEAR(report.bandT30.at(band), expected, 0.03 * expected)
                    << preset << ", " << band << " Hz at " << rate;
            }
        }
    }
}

// Brightness damps the high bands: low, their decay is far shorter than the
// mid band's; fully open, it is about the same.
TEST(IrReverbTime, LowBrightnessShortensTheHighBands) {
    const IrReport dark = measure("--preset 'Bright Hall' --set Brightness=2000");
    const IrReport open = measure("--preset 'Bright Hall' --set Brightness=20000");
    for (const char* band : {"4k", "8k"}) {
        EXPECT_LT(dark.bandT30.at(band), 0.6 * dark.bandT30.at("500")) << band << ":\n" << dark.decayText;
        EXPECT_GT(open.bandT30.at(band), 0.85 * open.bandT30.at("500")) << band << ":\n" << open.decayText;
    }
}

std::vector<float> readLeft(const std::string& path) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return {};
    std::vector<float> interleaved(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(f, interleaved.data(), info.frames);
    sf_close(f);
    std::vector<float> left;
    for (std::size_t i = 0; i < interleaved.size(); i += static_cast<std::size_t>(info.channels))
        left.push_back(interleaved[i]);
    return left;
}

class IrFiles : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/solenne-ir-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

    static void put(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
    static std::string contents(const std::string& path) {
        std::ifstream in(path);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Every entry of the folder with its contents.
    std::map<std::string, std::string> listing() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            files[entry.path().filename().string()] = contents(entry.path().string());
        return files;
    }

    std::string dir;
};

// The measurement is of the reverb alone, whatever the mix: the dry sound in
// the written response no longer takes part, while the file keeps the
// response as set.
TEST_F(IrFiles, TheMixChangesTheFileButNotTheMeasurement) {
    const struct {
        const char* mix;
        float direct;  // the response's first frame: the dry sound, 1 - mix
    } cases[] = {{"", 0.65f}, {"--set MasterMix=0", 1.0f}, {"--set MasterMix=100", 0.0f}};
    std::string first;
    for (const auto& c : cases) {
        const std::string wav = dir + "/ir.wav";
        const CliResult r = runCli("ir '" + wav + "' --preset 'Drum Room' " + c.mix + plugin());
        ASSERT_EQ(r.exitCode, 0) << r.err;
        IrReport report;
        ASSERT_TRUE(parseReport(r.out, report)) << r.out;
        if (first.empty()) first = report.decayText;
        EXPECT_EQ(report.decayText, first) << c.mix;
        const std::vector<float> left = readLeft(wav);
        ASSERT_FALSE(left.empty());
        EXPECT_FLOAT_EQ(left[0], c.direct) << c.mix;
    }
}

// An output that is the same file as another output or as an input is
// refused before anything is rendered: a clear line, a non-zero exit, and
// the folder exactly as it was. Links and other spellings of a name count.
TEST_F(IrFiles, RefusesToWriteOverItsOwnFiles) {
    const std::string wav = dir + "/ir.wav", preset = dir + "/room.vstpreset";
    const struct {
        const char* what;
        std::string args;
        const char* expected;
    } cases[] = {
        {"picture named as the audio, new", "'" + dir + "/new.wav' --png '" + dir + "/new.wav'",
         "same file as the audio output"},
        {"picture named as the audio", "'" + wav + "' --png '" + wav + "'", "same file as the audio output"},
        {"the same file by another path", "'" + wav + "' --png '" + dir + "/./ir.wav'",
         "same file as the audio output"},
        {"a symbolic link to the audio", "'" + wav + "' --png '" + dir + "/link.png'",
         "same file as the audio output"},
        {"a hard link to the audio", "'" + wav + "' --png '" + dir + "/hard.png'",
         "same file as the audio output"},
        {"picture over the preset file",
         "'" + dir + "/out.wav' --png '" + preset + "' --preset-file '" + preset + "'",
         "same file as the preset file"},
        {"audio over the preset file", "'" + dir + "/room.wav' --preset-file '" + dir + "/room.wav'",
         "same file as the preset file"},
        {"picture into a missing folder", "'" + dir + "/out.wav' --png '" + dir + "/none/ir.png'",
         "none/ir.png"},
    };
    put(wav, "keep me");
    put(preset, "a preset");
    put(dir + "/room.wav", "a preset too");
    ASSERT_EQ(symlink(wav.c_str(), (dir + "/link.png").c_str()), 0);
    ASSERT_EQ(link(wav.c_str(), (dir + "/hard.png").c_str()), 0);
    const std::map<std::string, std::string> before = listing();
    for (const auto& c : cases) {
        const CliResult r = runCli("ir " + c.args + plugin());
        EXPECT_NE(r.exitCode, 0) << c.what;
        EXPECT_NE(r.err.find(c.expected), std::string::npos) << c.what << ": " << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << c.what << ": one line, not " << r.err;
        EXPECT_TRUE(r.out.empty()) << c.what << ": " << r.out;
        EXPECT_EQ(listing(), before) << c.what;
    }
    // Different files are fine.
    const CliResult ok = runCli("ir '" + dir + "/a.wav' --png '" + dir + "/a.png' --length 0.5" + plugin());
    EXPECT_EQ(ok.exitCode, 0) << ok.err;
}

}  // namespace
