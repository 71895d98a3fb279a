// `solenne render`, `ir` and `presets` on real files in a temporary folder.

#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "CliTestSupport.h"
#include "host/Module.h"
#include "host/PluginInstance.h"
#include "host/ProcessBuffers.h"
#include "irpicture/IrPicture.h"
#include "public.sdk/source/vst/vstpresetfile.h"
#include "support/TestSignals.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

using Channels = std::vector<std::vector<float>>;

// Follows symbolic links and takes a failing stat as absence, whatever the cause, so a link whose
// target is gone also reads as not there.
bool exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// Takes one vector per channel. The frame count comes from the first channel, so there must be at
// least one channel and the others must be at least as long; a channel of length zero gives a
// valid header with no frames. The helper returns void because the fatal assertion inside it needs
// that, and on failure it leaves only this helper, not the calling test.
void writeWav(const std::string& path, const Channels& channels, int rate) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = static_cast<int>(channels.size());
    // 32-bit float samples survive the trip through the file bit for bit, which the exact
    // comparisons below rely on.
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr) << path;
    std::vector<float> interleaved;
    for (size_t i = 0; i < channels[0].size(); ++i)
        for (const auto& c : channels) interleaved.push_back(c[i]);
    sf_writef_float(f, interleaved.data(), static_cast<sf_count_t>(channels[0].size()));
    sf_close(f);
}

// Splits a file into one vector per channel, the form writeWav takes. A file that cannot be opened
// gives an empty result and leaves *rate untouched, so callers that index channel 0 directly first
// make sure the tool succeeded.
Channels readWav(const std::string& path, int* rate = nullptr) {
    // libsndfile wants the format field zero when it opens an ordinary file for reading, hence the
    // zeroed structure.
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return {};
    std::vector<float> interleaved(static_cast<size_t>(info.frames * info.channels));
    sf_readf_float(f, interleaved.data(), info.frames);
    sf_close(f);
    if (rate) *rate = info.samplerate;
    Channels out(static_cast<size_t>(info.channels), std::vector<float>(static_cast<size_t>(info.frames)));
    // Sample c of frame i lies at i * channels + c: in a stereo file, frame 3 of the right channel
    // is element 7.
    for (size_t i = 0; i < static_cast<size_t>(info.frames); ++i)
        for (size_t c = 0; c < out.size(); ++c) out[c][i] = interleaved[i * out.size() + c];
    return out;
}

Channels noise(size_t channels, size_t frames, uint32_t seed) {
    testsupport::NoiseSource source(seed);
    Channels out;
    for (size_t c = 0; c < channels; ++c) out.push_back(source.take(frames));
    return out;
}

// Drives the bundle block by block as the tool claims to: set up offline at the
// file's rate, a parameter-only call, then the input and the tail in blocks.
Channels renderWithHostLibrary(const Channels& in, int rate, int64_t tail, int block, bool useDouble) {
    std::string error;
    auto module = vsthost::Module::open(SOLENNE_TEST_BUNDLE, error);
    auto p = vsthost::ProcessorInstance::create(*module, error);
    const int channels = static_cast<int>(in.size());
    const SymbolicSampleSizes size = useDouble ? kSample64 : kSample32;
    // The order is the one VST 3 lays down: bus layout and processing setup while the plug-in is
    // inactive, then activation, then process calls. The test compares bits, so block size, sample
    // size and offline mode must match what the command line asked the tool for.
    EXPECT_EQ(p->setChannels(channels), kResultOk);
    EXPECT_EQ(p->setup(rate, block, size, kOffline), kResultOk);
    EXPECT_EQ(p->setActive(true), kResultOk);
    vsthost::ProcessBuffers buffers(channels, block, size);
    // A call with zero frames carries no audio and advances no time, so the first real block below
    // still starts at frame 0.
    p->process(buffers.prepare(0));
    const int64_t total = static_cast<int64_t>(in[0].size()) + tail;
    Channels out(in.size(), std::vector<float>(static_cast<size_t>(total)));
    for (int64_t start = 0; start < total; start += block) {
        // The last block holds what is left. With 6000 frames of input and 11025 of tail, 17025
        // frames make 33 blocks of 512 and one of 129, or 56 blocks of 300 and one of 225.
        const int n = static_cast<int>(std::min<int64_t>(block, total - start));
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < n; ++i) {
                const size_t at = static_cast<size_t>(start + i);
                // Past the end of the input the plug-in is fed zeros, which lets the reverb ring
                // out over the tail.
                const float x = at < in[0].size() ? in[static_cast<size_t>(c)][at] : 0.0f;
                if (useDouble)
                    buffers.input64(c)[i] = x;
                else
                    buffers.input32(c)[i] = x;
            }
        // The inputs must be filled before this call and the outputs copied right after it, since
        // the same buffers serve the next block. A 64-bit result is narrowed to float because
        // readWav hands back the tool's file as float too.
        p->process(buffers.prepare(n));
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < n; ++i)
                out[static_cast<size_t>(c)][static_cast<size_t>(start + i)] =
                    useDouble ? static_cast<float>(buffers.output64(c)[i]) : buffers.output32(c)[i];
    }
    return out;
}

// Gives each test its own folder with a stereo and a mono noise file, 6000 frames each at 44.1 kHz
// (about 136 ms). Outputs go in the same folder, so a test can look for leftovers there and
// TearDown clears everything at once.
class CliFiles : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/solenne-render-XXXXXX";
        // mkdtemp replaces the X's in the array itself, so the pattern has to be a writable array,
        // and the folder's name can be copied only after the call.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        stereo = dir + "/stereo.wav";
        mono = dir + "/mono.wav";
        writeWav(stereo, noise(2, 6000, 1), 44100);
        writeWav(mono, noise(1, 6000, 2), 44100);
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }
    std::string plugin() const { return std::string(" --plugin '") + SOLENNE_TEST_BUNDLE + "'"; }
    // Runs `render` with --quiet, so what the tests find on the error stream is notes and errors.
    // Paths are quoted here; whatever stands in extra must bring its own quotes where a value
    // holds spaces.
    CliResult render(const std::string& in, const std::string& out, const std::string& extra) {
        return runCli("render '" + in + "' '" + out + "' --quiet" + plugin() + " " + extra);
    }

    std::string dir, stereo, mono;
};

// Mono input renders in stereo (the mono signal on both inputs) unless
// --mono asks for the plug-in's mono layout.
TEST_F(CliFiles, RenderEqualsTheHostLibraryDrivingThePlugInBlockByBlock) {
    struct Case {
        const char* what;
        bool monoInput;
        bool monoLayout;
        bool useDouble;
        int block;
    };
    // Between them the cases cover both sample sizes and the three channel routes: stereo, mono
    // widened to stereo, and the mono layout. The block of 300 checks a size that is not a power
    // of two.
    const Case cases[] = {
        {"stereo, 32-bit", false, false, false, 512},        {"stereo, 64-bit", false, false, true, 512},
        {"mono in, stereo out", true, false, false, 512},    {"mono, 32-bit", true, true, false, 512},
        {"mono, 64-bit, odd blocks", true, true, true, 300},
    };
    for (const Case& c : cases) {
        const std::string out = dir + "/out.wav";
        const CliResult r = render(c.monoInput ? mono : stereo, out,
                                   "--tail 0.25 --block " + std::to_string(c.block) +
                                       (c.useDouble ? " --double" : "") + (c.monoLayout ? " --mono" : ""));
        ASSERT_EQ(r.exitCode, 0) << c.what << ": " << r.err;
        int rate = 0;
        const Channels got = readWav(out, &rate);
        EXPECT_EQ(rate, 44100);
        Channels in = readWav(c.monoInput ? mono : stereo);
        // Without --mono the expected render gets the mono signal on both inputs, so the result
        // has two channels; with --mono it stays at one.
        if (c.monoInput && !c.monoLayout) in.push_back(in[0]);
        // 11025 frames are the 0.25 s of --tail at 44.1 kHz.
        const Channels expected = renderWithHostLibrary(in, 44100, 11025, c.block, c.useDouble);
        ASSERT_EQ(got.size(), expected.size()) << c.what;
        for (size_t ch = 0; ch < got.size(); ++ch) {
            ASSERT_EQ(got[ch].size(), expected[ch].size()) << c.what;
            // Compares the bits, with no tolerance: even 0.0 against -0.0 would fail. The size
            // check before it keeps memcmp inside both vectors.
            EXPECT_EQ(std::memcmp(got[ch].data(), expected[ch].data(), got[ch].size() * sizeof(float)), 0)
                << c.what << ", channel " << ch;
        }
    }
}

// Renders once without --tail and works out the expected length from the preset's settings, then
// once with --tail 0 to show that an explicit tail takes the place of the automatic one.
TEST_F(CliFiles, AutomaticTailIsThePlugInsReport) {
    const std::string out = dir + "/out.wav";
    ASSERT_EQ(render(stereo, out, "--preset 'drum room'").exitCode, 0);
    // Drum Room: 10 ms pre-delay, 0.9 s reverb time, "Small Room" (longest
    // line 6084) after the diffuser's 2338 samples; one sample either way: the
    // preset's value reaches the processor as a normalized value.
    const double expectedTail = std::ceil(44100 * (0.010 + 2 * 0.9)) + 2338 + 6084;
    // In numbers: 44100 * 1.81 is 79821 frames, plus 2338 and 6084 gives a tail of 88243, so the
    // file should hold 94243 frames, give or take one.
    EXPECT_NEAR(static_cast<double>(readWav(out)[0].size()), 6000 + expectedTail, 1.0);
    ASSERT_EQ(render(stereo, out, "--tail 0").exitCode, 0);
    EXPECT_EQ(readWav(out)[0].size(), 6000u);
}

// Renders the same input with two spellings of one setting and requires identical samples. This
// covers upper and lower case, spaces in names, units, entry names against indices, and a preset
// chosen by name, number or file.
TEST_F(CliFiles, SettingsByTitleWithUnitsAndByListEntryAgree) {
    // For a list parameter a bare number is the index of an entry, counted from 0, while a number
    // with its unit names the entry: a spread of 5 means the 70 ms entry. For Ducking, which is
    // continuous, 12 and 12 dB are the same. Preset 3 is Warm Hall, the fourth in the list.
    const std::vector<std::pair<std::string, std::string>> sameSound = {
        {"--set ReverbTime=2.5", "--set 'reverbtime=2.5 s'"},
        {"--set 'Room Size=Small Hall'", "--set 'room size=5'"},
        {"--set 'Early Reflection Spread=70 ms'", "--set 'early reflection spread = 5'"},
        {"--preset '[FP] Warm Hall'", "--preset 3"},
        {"--preset 'warm hall'", "--preset-file '" + dir + "/presets/Warm Hall.vstpreset'"},
        {"--set Freeze=On", "--set freeze=1"},
        {"--set Ducking=12", "--set 'ducking=12 dB'"},
        {"--set 'PreDelay Sync=1/8'", "--set 'predelaysync=7'"},
    };
    // Has to come before the loop, because one of the pairs loads the Warm Hall file exported
    // here.
    ASSERT_EQ(runCli("presets --export '" + dir + "/presets'" + plugin()).exitCode, 0);
    const std::string a = dir + "/a.wav", b = dir + "/b.wav", plain = dir + "/plain.wav";
    ASSERT_EQ(render(stereo, plain, "--tail 0.2").exitCode, 0);
    for (const auto& [first, second] : sameSound) {
        const CliResult ra = render(stereo, a, "--tail 0.2 " + first);
        const CliResult rb = render(stereo, b, "--tail 0.2 " + second);
        ASSERT_EQ(ra.exitCode, 0) << first << ": " << ra.err;
        ASSERT_EQ(rb.exitCode, 0) << second << ": " << rb.err;
        EXPECT_EQ(readWav(a), readWav(b)) << first << " vs " << second;
        // Guards against a pair that agrees only because both spellings were ignored: the first
        // must also differ from a render with the default settings.
        EXPECT_NE(readWav(a), readWav(plain)) << first << " changes nothing";
    }
}

// The processor's state inside a .vstpreset: version, count, `count` doubles,
// program; empty unless the chunk is exactly that long.
std::vector<double> componentValues(const std::string& path) {
    IBStream* file = FileStream::open(path.c_str(), "rb");
    if (!file) return {};
    std::vector<double> values;
    PresetFile preset(file);
    // The chunk list has to be read before getEntry can find anything; if that fails, entry stays
    // null and the function returns no values.
    const PresetFile::Entry* entry = preset.readChunkList() ? preset.getEntry(kComponentState) : nullptr;
    int32 header[2] = {0, 0};
    int32 read = 0;
    // The count is held to 0 to 64 before it sizes the vector, and the chunk must be exactly as
    // long as the count implies: for 17 values, 8 + 136 + 4 = 148 bytes. A chunk with anything
    // added or left out therefore reads as empty, not as partly right.
    if (entry && file->seek(entry->offset, IBStream::kIBSeekSet, nullptr) == kResultOk &&
        file->read(header, 8, &read) == kResultOk && read == 8 && header[1] >= 0 && header[1] <= 64 &&
        entry->size == 8 + 8 * header[1] + 4) {
        values.resize(static_cast<size_t>(header[1]));
        file->read(values.data(), 8 * header[1], &read);
        // A short read drops everything, so a caller never sees the zeros resize put in for values
        // that were not read.
        if (read != 8 * header[1]) values.clear();
    }
    // open hands over a reference, and this gives it back; the early return above has no stream to
    // release.
    file->release();
    return values;
}

// Every preset file holds exactly its preset's values, the first one included
// (a fresh instance must not take program 0 as chosen already).
TEST_F(CliFiles, ExportsTheFourteenFactoryPresetsWithTheirValues) {
    const CliResult r = runCli("presets --export '" + dir + "/p'" + plugin());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    struct Expected {
        const char* file;
        double values[10];  ///< the first ten; the others are at their defaults
    };
    // Values are in the processor's own order and in plain units, not normalized: the first is the
    // pre-delay in ms, the fourth the reverb time in seconds. A parameter added to the state means
    // changing the count of 17 and the defaults below as well.
    const Expected presets[] = {
        {"Ambience 1", {20, 100, 12000, 2.5, 40, 30, 4, 0, 0, 0}},
        {"Ambience 2", {30, 100, 9000, 3.5, 30, 35, 6, 0, 0, 0}},
        {"Bright Hall", {25, 100, 16000, 2.8, 45, 45, 7, 5, 0, 0}},
        {"Warm Hall", {25, 100, 5000, 2.6, 45, 45, 7, 5, 0, 0}},
        {"Chamber", {15, 100, 10000, 1.6, 55, 40, 4, 3, 0, 0}},
        {"Drum Hall", {20, 90, 12000, 2.2, 50, 40, 6, 4, 0, 0}},
        {"Drum Room", {10, 100, 14000, 0.9, 60, 35, 2, 2, 0, 0}},
        {"Plate Wanna-Be", {5, 100, 18000, 2.0, 20, 45, 5, 1, 0, 0}},
        {"Public Restroom", {15, 100, 8000, 3.0, 35, 50, 8, 8, 0, 0}},
        {"Slap-Back", {120, 60, 12000, 0.6, 70, 35, 1, 0, 0, 0}},
        {"State Capitol", {40, 100, 11000, 5.0, 40, 50, 9, 10, 0, 0}},
        {"Voice Over 1", {20, 100, 12000, 1.4, 45, 25, 3, 0, 0, 0}},
        {"Voice Over 2", {30, 100, 10000, 1.8, 40, 28, 4, 0, 0, 0}},
        {"Wash", {60, 100, 9000, 8.0, 25, 60, 9, 0, 0, 0}},
    };
    for (const Expected& preset : presets) {
        const std::vector<double> values = componentValues(dir + "/p/" + preset.file + ".vstpreset");
        // Ten values from the table plus seven defaults. componentValues returns none for a
        // missing or malformed file, so this stops the test before values is indexed.
        ASSERT_EQ(values.size(), 17u) << preset.file;
        std::vector<double> expected(std::begin(preset.values), std::end(preset.values));
        // Low Cut, High Cut, Width, Modulation, Freeze, Ducking, PreDelay Sync.
        expected.insert(expected.end(), {20, 20000, 100, 0, 0, 0, 0});
        // The tolerance grows with the value: 1e-9 where 0 is expected, about 2e-5 for 20000. That
        // leaves room for rounding but not for a different setting.
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(values[i], expected[i], 1e-9 * (1.0 + std::fabs(expected[i])))
                << preset.file << ", value " << i;
    }
    size_t files = 0;
    // Counts the files the command reports by their extension, so an extra preset that is not in
    // the table shows up here too.
    for (size_t at = r.out.find(".vstpreset"); at != std::string::npos; at = r.out.find(".vstpreset", at + 1))
        ++files;
    EXPECT_EQ(files, 14u) << r.out;
}

// The same preset chosen on the command line: the impulse response's measured
// reverb time is the preset's, not the default 9.7 s.
TEST_F(CliFiles, FirstPresetByNameSetsItsValues) {
    const std::string wav = dir + "/amb.wav";
    const CliResult r = runCli("ir '" + wav + "' --preset 'Ambience 1' --length 4" + plugin());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // 2.5 s is the reverb time Ambience 1 has in the export test's table; the report prints it
    // with two decimals.
    EXPECT_NE(r.out.find("set 2.50 s"), std::string::npos) << r.out;
}

// A setting after a preset holds on the controller as on the processor,
// although the processor reports the preset's own value for it.
TEST_F(CliFiles, ASettingAfterAPresetHoldsOverThePresetsValue) {
    // The first case shows the preset's own 2.60 s, so the second proves that the later --set is
    // what changed the figure.
    const struct {
        const char* args;
        const char* set;
    } cases[] = {{"--preset 'Warm Hall'", "set 2.60 s"},
                 {"--preset 'Warm Hall' --set ReverbTime=2.5", "set 2.50 s"}};
    for (const auto& c : cases) {
        const CliResult r = runCli("ir '" + dir + "/ir.wav' --length 1 " + c.args + plugin());
        ASSERT_EQ(r.exitCode, 0) << c.args << ": " << r.err;
        EXPECT_NE(r.out.find(c.set), std::string::npos) << c.args << ":\n" << r.out;
    }
}

// Where the late sound of an impulse begins, with the dry sound and the early
// reflections off: the first non-zero frame after the impulse's own.
int64_t lateOnset(const std::vector<float>& left) {
    // Frame 0 is skipped because the impulse itself sits there. The tiny threshold ignores values
    // that are zero for practical purposes yet still catches a very quiet onset; a channel that
    // stays silent gives -1.
    for (size_t i = 1; i < left.size(); ++i)
        if (std::fabs(left[i]) > 1e-30f) return static_cast<int64_t>(i);
    return -1;
}

// With PreDelay Sync on, the pre-delay is the note length at the session's
// tempo (120 BPM without --tempo), limited to the PreDelay range; off, the
// tempo changes nothing. Measured to within a sample against a PreDelay of
// 100 ms (at 0 the delay line still delays by one sample).
TEST_F(CliFiles, SyncedPreDelayIsTheNoteLengthAtTheSessionsTempo) {
    const int rate = 48000;
    const std::string impulse = dir + "/impulse.wav", out = dir + "/out.wav";
    // One frame of full-scale signal on both channels: whatever follows frame 0 in the output
    // comes from the reverb.
    writeWav(impulse, Channels(2, std::vector<float>(1, 1.0f)), rate);
    // The tail of 1.2 s must outlast the longest pre-delay tested, 1000 ms, and leave time for the
    // late sound to appear after it.
    const std::string lateOnly = "--tail 1.2 --set Early/Late=0 --set MasterMix=100 ";
    ASSERT_EQ(render(impulse, out, lateOnly + "--set PreDelay=100").exitCode, 0);
    // The onset at 100 ms also contains the fixed delay inside the reverb. Subtracting it from
    // each later onset cancels that delay and leaves just the difference in pre-delay.
    const int64_t base = lateOnset(readWav(out)[0]);
    ASSERT_GT(base, 0);
    // A quarter note lasts 60000 / BPM ms. At 90 BPM that is 666.7, so 1/8 is 333.3 and the
    // triplet 1/4T two thirds of a quarter, 444.4. At 140 BPM a sixteenth is 107.14, and dotted
    // 160.714. A half note at 30 BPM would be 4000 ms and is limited to 1000.
    const struct {
        const char* args;
        double preDelayMs;
    } cases[] = {
        {"--set 'PreDelay Sync=1/8' --tempo 90", 1000.0 / 3.0},
        {"--set 'PreDelay Sync=1/8'", 250.0},
        {"--set 'PreDelay Sync=1/8' --tempo 120", 250.0},
        {"--set 'PreDelay Sync=1/4T' --tempo 90", 4000.0 / 9.0},
        {"--set 'PreDelay Sync=1/16D' --tempo 140", 160.714},
        {"--set 'PreDelay Sync=1/2' --tempo 30", 1000.0},
        {"--set PreDelay=100 --tempo 90", 100.0},
    };
    for (const auto& c : cases) {
        const CliResult r = render(impulse, out, lateOnly + c.args);
        ASSERT_EQ(r.exitCode, 0) << c.args << ": " << r.err;
        const int64_t onset = lateOnset(readWav(out)[0]);
        // For a synced pre-delay of 250 ms the onset should move by 150 ms, which is 7200 frames
        // at 48 kHz.
        EXPECT_NEAR(static_cast<double>(onset - base), (c.preDelayMs - 100.0) * rate / 1000.0, 1.0) << c.args;
    }
}

// Frozen, the plug-in's tail is endless: an automatic tail (render's, and
// ir's length) stops at 30 s, and the tool says so once.
TEST_F(CliFiles, AnEndlessTailStopsAtThirtySeconds) {
    const int rate = 48000;
    const std::string impulse = dir + "/impulse.wav";
    writeWav(impulse, Channels(2, std::vector<float>(1, 1.0f)), rate);
    // The frame counts differ by one: render adds the 30 s tail to its single input frame, 1440001
    // in all, while for ir the 30 s are the whole length, 1440000.
    const struct {
        std::string args;
        std::string out;
        size_t frames;
    } cases[] = {
        {"render '" + impulse + "' '" + dir + "/r.wav' --quiet --set Freeze=On", dir + "/r.wav",
         1 + 30u * rate},
        {"ir '" + dir + "/ir.wav' --rate 48000 --set Freeze=On", dir + "/ir.wav", 30u * rate},
    };
    for (const auto& c : cases) {
        const CliResult r = runCli(c.args + plugin());
        ASSERT_EQ(r.exitCode, 0) << c.args << ": " << r.err;
        size_t notes = 0;
        for (size_t at = r.err.find("endless tail"); at != std::string::npos;
             at = r.err.find("endless tail", at + 1))
            ++notes;
        // Exactly one note, also for the render case that runs with --quiet: that option must not
        // hide it, and it must not be repeated.
        EXPECT_EQ(notes, 1u) << r.err;
        EXPECT_NE(r.err.find("30 s"), std::string::npos) << r.err;
        const Channels got = readWav(c.out);
        ASSERT_EQ(got.size(), 2u) << c.args;
        EXPECT_EQ(got[0].size(), c.frames) << c.args;
    }
}

// Each failure: one line naming what and why, a non-zero exit, no output file,
// and an existing output left as it was.
TEST_F(CliFiles, BadInputFailsCleanlyAndLeavesNoFile) {
    const std::string garbage = dir + "/garbage.wav";
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // tool runs.
    std::ofstream(garbage) << "this is not audio";
    const std::string surround = dir + "/surround.wav";
    writeWav(surround, noise(3, 100, 3), 44100);
    const std::string empty = dir + "/empty.wav";
    std::ofstream(empty).close();
    const std::string headerOnly = dir + "/header-only.wav";
    {
        std::ifstream in(stereo, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The RIFF header takes 12 bytes and the first chunk's own header 8, so a cut after 20
        // bytes leaves no format data at all.
        std::ofstream(headerOnly, std::ios::binary) << bytes.substr(0, 20);
    }
    const std::string tooFast = dir + "/too-fast.wav";
    writeWav(tooFast, noise(2, 100, 4), 10000000);
    // Here, mention is text the error line must contain: the offending name or value, or a hint at
    // what would be accepted. Changing the wording of the tool's messages means changing these.
    struct Case {
        const char* what;
        std::string args;
        std::string out;
        std::string mention;
    };
    const std::string out = dir + "/result.wav";
    const Case cases[] = {
        {"missing input", "render '" + dir + "/none.wav' '" + out + "'", out, "none.wav"},
        {"unreadable input", "render '" + garbage + "' '" + out + "'", out, "garbage.wav"},
        {"three channels", "render '" + surround + "' '" + out + "'", out, "3 channels"},
        {"zero-length file", "render '" + empty + "' '" + out + "'", out, "empty.wav"},
        {"file cut inside its header", "render '" + headerOnly + "' '" + out + "'", out, "header-only.wav"},
        {"huge sample rate", "render '" + tooFast + "' '" + out + "'", out, "sample rate"},
        {"unsupported output", "render '" + stereo + "' '" + dir + "/out.mp9'", dir + "/out.mp9", ".mp9"},
        {"unknown preset", "render '" + stereo + "' '" + out + "' --preset 'Warm Halls'", out, "Warm Hall"},
        {"unknown parameter", "render '" + stereo + "' '" + out + "' --set Loudness=3", out, "ReverbTime"},
        {"value without a number", "render '" + stereo + "' '" + out + "' --set ReverbTime=long", out,
         "long"},
        {"a unit of another quantity", "render '" + stereo + "' '" + out + "' --set 'ReverbTime=5 dB'", out,
         "not a time"},
        {"text after the number", "render '" + stereo + "' '" + out + "' --set ReverbTime=2.5x", out, "'x'"},
        {"Off for a parameter without an off end", "render '" + stereo + "' '" + out + "' --set Width=Off",
         out, "'Off' is not a value of Width"},
        {"a preset number past the list", "render '" + stereo + "' '" + out + "' --preset 20", out,
         "0 to 13"},
        {"list entry unknown", "render '" + stereo + "' '" + out + "' --set 'Room Size=Garage'", out,
         "Garage"},
        {"PreDelay Sync entry unknown", "render '" + stereo + "' '" + out + "' --set 'PreDelay Sync=1/7'",
         out, "'1/7' is not an entry of PreDelay Sync"},
        {"Freeze neither On nor Off", "render '" + stereo + "' '" + out + "' --set Freeze=maybe", out,
         "entry name or index: Off, On"},
        {"the reported pre-delay", "render '" + stereo + "' '" + out + "' --set 'PreDelay in use=100'", out,
         "read-only"},
        {"list index past the end",
         "render '" + stereo + "' '" + out + "' --set 'Early Reflection Spread=30'", out, "120 ms"},
        {"not NAME=VALUE", "render '" + stereo + "' '" + out + "' --set ReverbTime", out, "NAME=VALUE"},
        {"output folder missing", "render '" + stereo + "' '" + dir + "/no/such/out.wav'",
         dir + "/no/such/out.wav", "no/such/out.wav"},
        {"missing bundle", "render '" + stereo + "' '" + out + "' --plugin /nowhere/Solenne.vst3", out,
         "/nowhere"},
        {"bad preset file", "render '" + stereo + "' '" + out + "' --preset-file '" + garbage + "'", out,
         "garbage"},
    };
    for (const Case& c : cases) {
        // The missing-bundle case names its own --plugin; the others get the test bundle appended.
        const std::string args = c.args + (c.args.find("--plugin") == std::string::npos ? plugin() : "");
        // Each case runs first with no file at the output path and then with an old one there,
        // since a failure must neither create a file nor touch an existing one.
        for (bool existing : {false, true}) {
            // An old output cannot be placed in a folder that does not exist.
            if (existing && c.what == std::string("output folder missing")) continue;
            std::remove(c.out.c_str());
            if (existing) std::ofstream(c.out) << "keep me";
            const CliResult r = runCli(args + " --quiet");
            EXPECT_NE(r.exitCode, 0) << c.what;
            EXPECT_NE(r.err.find(c.mention), std::string::npos) << c.what << ": " << r.err;
            // Exactly one line break means one line of error, without a usage text or a second
            // message after it.
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.what << ": " << r.err;
            if (existing) {
                std::ifstream kept(c.out);
                std::string content((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
                EXPECT_EQ(content, "keep me") << c.what;
            } else {
                EXPECT_FALSE(exists(c.out)) << c.what;
            }
            // grep -q exits with 0 when it finds a match, so a non-zero status is the wanted
            // result: no temporary file with .part- in its name is left in the folder.
            EXPECT_NE(std::system(("ls '" + dir + "' | grep -q '\\.part-'").c_str()), 0)
                << c.what << ": temporary left";
        }
    }
}

// A file that holds fewer frames than its header announces renders what is
// there and says so; a file without frames is refused, not rendered as silence.
TEST_F(CliFiles, ShortAudioRendersWithANoteAndEmptyAudioIsRefused) {
    const std::string cut = dir + "/cut.wav", silent = dir + "/silent.wav", out = dir + "/out.wav";
    {
        std::ifstream in(stereo, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The header still announces 6000 frames, but half the bytes are gone. As the header's own
        // bytes count towards the half that is kept, slightly fewer than 3000 frames of audio
        // remain.
        std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    }
    writeWav(silent, Channels(2, std::vector<float>()), 44100);

    const CliResult r = render(cut, out, "--tail 0.1");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("cut short"), std::string::npos) << r.err;
    const Channels got = readWav(out);
    ASSERT_EQ(got.size(), 2u);
    // At 44.1 kHz the 0.1 s tail is 4410 frames. The lower bound allows 100 frames for the
    // header's share, and the upper one would fail if the missing half were filled with silence.
    EXPECT_GE(got[0].size(), 4410u + 2900u);
    EXPECT_LE(got[0].size(), 6000u / 2 + 4410u);
    for (float x : got[0]) ASSERT_TRUE(std::isfinite(x));

    // The first render left its file here; without removing it the check that no output exists
    // could not pass.
    std::remove(out.c_str());
    const CliResult empty = render(silent, out, "--tail 0.1");
    EXPECT_EQ(empty.exitCode, 1);
    EXPECT_NE(empty.err.find("holds no audio"), std::string::npos) << empty.err;
    EXPECT_FALSE(exists(out));
}

// An output that is the input, however it is named, is refused before
// anything is written: the dry take stays as it was.
TEST_F(CliFiles, AnOutputThatIsTheInputIsRefused) {
    // The symbolic link's relative target is resolved in the folder the link lies in. The hard
    // link is a second name for the same file, with no path leading back to the first, so
    // comparing path text would not reveal it.
    ASSERT_EQ(
        std::system(("ln -s stereo.wav '" + dir + "/link.wav' && ln '" + stereo + "' '" + dir + "/hard.wav'")
                        .c_str()),
        0);
    std::ifstream in(stereo, std::ios::binary);
    const std::string before((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const std::string& output : {stereo, dir + "/./stereo.wav", dir + "/link.wav", dir + "/hard.wav"}) {
        const CliResult r = render(stereo, output, "--tail 0.1");
        EXPECT_EQ(r.exitCode, 1) << output;
        EXPECT_NE(r.err.find("is the input"), std::string::npos) << output << ": " << r.err;
        std::ifstream now(stereo, std::ios::binary);
        // Compares the bytes of the whole file, header included, after each attempt, so a rewrite
        // with equal samples but another header would fail too.
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(now)), std::istreambuf_iterator<char>()),
                  before)
            << output;
    }
}

// Integer formats clip beyond full scale: the tool counts it and says so; a
// float WAV keeps every value. The summary gives the peak level.
TEST_F(CliFiles, ClippingInIntegerOutputsIsReportedAndThePeakPrinted) {
    // 18 dB is a gain of about 7.9, enough to take the noise beyond full scale. The FLAC and the
    // WAV render use the same settings, so only the output format decides whether clipping is
    // reported.
    const std::string loud = "--tail 0.1 --set 'Output Level L=18 dB' --set 'Output Level R=18 dB'";
    const CliResult flac = render(stereo, dir + "/loud.flac", loud);
    ASSERT_EQ(flac.exitCode, 0) << flac.err;
    EXPECT_NE(flac.err.find("clipped at full scale"), std::string::npos) << flac.err;
    const CliResult wav = render(stereo, dir + "/loud.wav", loud);
    ASSERT_EQ(wav.exitCode, 0) << wav.err;
    EXPECT_EQ(wav.err.find("clipped"), std::string::npos) << wav.err;
    // The counterpart at normal level: an integer output alone must not bring up the message.
    const CliResult quiet = render(stereo, dir + "/quiet.flac", "--tail 0.1");
    EXPECT_EQ(quiet.err.find("clipped"), std::string::npos) << quiet.err;

    // Calls runCli directly because render() adds --quiet, and the summary is what is checked
    // here. The error stream is discarded, so the text must come from standard output.
    const CliResult summary =
        runCli("render '" + stereo + "' '" + dir + "/s.wav' --tail 0.1" + plugin() + " 2>/dev/null");
    ASSERT_EQ(summary.exitCode, 0);
    EXPECT_NE(summary.out.find("stereo, peak "), std::string::npos) << summary.out;
    EXPECT_NE(summary.out.find(" dBFS -> "), std::string::npos) << summary.out;
}

// Interrupted while it writes (Ctrl-C, a closed terminal, kill), the tool
// removes its temporary file and leaves an existing output as it was.
TEST_F(CliFiles, AnInterruptedRenderLeavesNoTemporaryAndKeepsTheOldOutput) {
    for (const char* signal : {"INT", "TERM", "HUP"}) {
        const std::string out = dir + "/long.flac";
        std::ofstream(out) << "keep me";
        // A long tail in FLAC takes a while to encode: the interruption comes
        // as soon as the temporary file appears. Job control keeps the
        // background job's SIGINT from being ignored, as it is in a terminal.
        std::ofstream(dir + "/interrupt.sh")
            << "set -m\n'" << SOLENNE_CLI << "' render '" << stereo << "' '" << out << "' --quiet --tail 300"
            << plugin() << " &\npid=$!\nfor i in $(seq 6000); do ls '" << dir
            << "' | grep -q '\\.part-' && break; sleep 0.01; done\nkill -" << signal
            << " $pid\nwait $pid\necho $? > '" << dir << "/status'\n";
        // The script ends with an echo, so its status of 0 says only that it ran through. How the
        // tool itself ended is in the status file, written after wait has returned.
        ASSERT_EQ(std::system(("bash '" + dir + "/interrupt.sh'").c_str()), 0) << signal;
        std::ifstream status(dir + "/status");
        // If the status file is missing or empty, code stays 0 and the check below fails.
        int code = 0;
        status >> code;
        // A shell reports a process killed by signal n as 128 + n: 129 for HUP, 130 for INT, 143
        // for TERM. A tool that cleaned up and then exited with an ordinary code such as 1 would
        // fail here.
        EXPECT_GT(code, 128) << signal << ": the tool ended by the signal";
        EXPECT_NE(std::system(("ls '" + dir + "' | grep -q '\\.part-'").c_str()), 0)
            << signal << ": temporary left";
        std::ifstream kept(out);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>()),
                  "keep me")
            << signal;
    }
}

// Checks the length and rate of the response, then reads the picture's size straight from the PNG
// header, without an image library.
TEST_F(CliFiles, ImpulseResponseWithItsPicture) {
    const std::string wav = dir + "/ir.wav", png = dir + "/ir.png";
    const CliResult r =
        runCli("ir '" + wav + "' --png '" + png + "' --preset 'Drum Room' --rate 48000" + plugin());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    int rate = 0;
    const Channels ir = readWav(wav, &rate);
    ASSERT_EQ(ir.size(), 2u);
    EXPECT_EQ(rate, 48000);
    // Pre-delay and reverb time are in seconds, 48000 * 1.81 = 86880 frames, while the 8422
    // samples of delay are counted at 44.1 kHz and scale with the rate to 9167. Together that is
    // 96047, with no input frame added.
    EXPECT_NEAR(static_cast<double>(ir[0].size()),
                std::ceil(48000 * (0.010 + 1.8)) + std::ceil((2338 + 6084) * 48000 / 44100.0), 1.0);
    std::ifstream file(png, std::ios::binary);
    unsigned char header[24] = {};
    // A PNG starts with an 8-byte signature, then the IHDR chunk's length and type, 4 bytes each,
    // so the width begins at byte 16 and the height at byte 20. If the file is missing the array
    // stays zero and the signature check fails.
    file.read(reinterpret_cast<char*>(header), sizeof header);
    EXPECT_EQ(std::memcmp(header, "\x89PNG\r\n\x1a\n", 8), 0);
    // PNG stores its integers with the high byte first, so the bytes are put together by hand,
    // whatever the machine's own order.
    const auto be32 = [&](int at) {
        return (header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3];
    };
    EXPECT_EQ(be32(16), solenne_cli::kIrPictureWidth);
    EXPECT_EQ(be32(20), solenne_cli::kIrPictureHeight);
    EXPECT_NE(r.out.find("T30"), std::string::npos) << r.out;
}

// Looks for the main entries in the bundle's JSON, then compares the whole file with what the tool
// prints from the module. The search is by exact text, spacing included, so a change of formatting
// also fails.
TEST(ModuleInfo, TheBundleCarriesTheFactoryAsJson) {
    std::ifstream file(std::string(SOLENNE_TEST_BUNDLE) + "/Contents/Resources/moduleinfo.json");
    ASSERT_TRUE(file.good());
    const std::string json((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    for (const char* expected : {"\"Vendor\": \"Tamsk\"", "\"CID\": \"3E91C6B55D07A2F8C4A81B6000000001\"",
                                 "\"Sub Categories\": [\"Fx\", \"Reverb\"]", "\"SDKVersion\": \"VST 3.8.1\"",
                                 "\"Name\": \"SolenneController\"", "\"Cardinality\": 2147483647"})
        EXPECT_NE(json.find(expected), std::string::npos) << expected;
    // The comparison is byte for byte: after a change to the factory's classes or version, the
    // file in the bundle has to be generated again.
    const CliResult r = runCli(std::string("info --moduleinfo --plugin '") + SOLENNE_TEST_BUNDLE + "'");
    EXPECT_EQ(r.out, json) << "the bundle's file is what the module says";
}

}  // namespace
