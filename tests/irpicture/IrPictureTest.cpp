// The impulse-response picture: the file it writes (size, atomic replacement,
// failures that leave the folder as it was), the decay numbers it shows, and
// what its level and band panels draw.

#include <cairo.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/OctaveBands.h"
#include "irpicture/IrPicture.h"
#include "irpicture/PlotCanvas.h"
#include "support/TestSignals.h"

namespace solenne_cli {
namespace {

namespace fs = std::filesystem;

using testsupport::decayingNoise;

struct StereoIr {
    std::vector<float> left;
    std::vector<float> right;
    double sampleRate = 48000.0;
    const float* channels[2] = {nullptr, nullptr};

    StereoIr(double t60, double seconds, double rate = 48000.0)
        : left(decayingNoise(t60, seconds, rate, 1)),
          right(decayingNoise(t60, seconds, rate, 2)),
          sampleRate(rate) {
        channels[0] = left.data();
        channels[1] = right.data();
    }
    int64_t frames() const { return static_cast<int64_t>(left.size()); }
    IrPictureInput input(double setSeconds, const std::string& title = "test") const {
        return {left.data(), right.data(), frames(), sampleRate, setSeconds, title};
    }
    std::vector<double> curve() const { return quorelle::energyDecayCurveDb(channels, 2, frames()); }
    quorelle::DecayMeasurement t30() const { return quorelle::measureT30(channels, 2, frames(), sampleRate); }
};

class IrPictureFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "irpicture-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_))
            names.push_back(entry.path().filename().string());
        return names;
    }
    static std::string contents(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void put(const fs::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    fs::path dir_;
};

TEST_F(IrPictureFileTest, WritesAPngOfTheFixedSizeAndNothingElse) {
    const StereoIr ir(2.5, 2.5);
    const fs::path path = dir_ / "ir.png";
    std::string error;
    ASSERT_TRUE(writeIrPicture(ir.input(2.5, "[FP] Wash  -  48000 Hz"), path.string(), error)) << error;

    cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(png), kIrPictureWidth);
    EXPECT_EQ(cairo_image_surface_get_height(png), kIrPictureHeight);
    cairo_surface_destroy(png);
    EXPECT_EQ(entries(), std::vector<std::string>{"ir.png"});  // no temporary left behind
}

TEST_F(IrPictureFileTest, ReplacesAnExistingFileOnSuccess) {
    const StereoIr ir(1.0, 1.5);
    const fs::path path = dir_ / "ir.png";
    put(path, "old picture");
    std::string error;
    ASSERT_TRUE(writeIrPicture(ir.input(1.0), path.string(), error)) << error;
    EXPECT_EQ(contents(path).substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(entries(), std::vector<std::string>{"ir.png"});
}

TEST_F(IrPictureFileTest, MissingFolderFailsNamingThePathAndLeavesNoFile) {
    const StereoIr ir(1.0, 1.0);
    const std::string path = (dir_ / "no-such-folder" / "ir.png").string();
    std::string error;
    EXPECT_FALSE(writeIrPicture(ir.input(1.0), path, error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_TRUE(entries().empty());
}

// Failures with a file already at the path: it keeps its contents and nothing
// is added beside it.
TEST_F(IrPictureFileTest, ExistingFileIsUntouchedOnFailure) {
    const StereoIr ir(1.0, 1.0);
    // A name that is allowed but leaves no room for a longer temporary name
    // beside it, so the write fails after the picture was drawn.
    const std::string longName = std::string(250, 'x') + ".png";
    IrPictureInput noSamples = ir.input(1.0);
    noSamples.right = nullptr;
    IrPictureInput noRate = ir.input(1.0);
    noRate.sampleRate = 0.0;
    const struct {
        const char* what;
        std::string name;
        IrPictureInput input;
    } cases[] = {
        {"temporary cannot be created", longName, ir.input(1.0)},
        {"missing channel", "ir.png", noSamples},
        {"no sample rate", "ir.png", noRate},
    };
    for (const auto& c : cases) {
        const fs::path path = dir_ / c.name;
        put(path, "keep me");
        std::string error;
        EXPECT_FALSE(writeIrPicture(c.input, path.string(), error)) << c.what;
        EXPECT_NE(error.find(path.string()), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(contents(path), "keep me") << c.what;
        EXPECT_EQ(entries(), std::vector<std::string>{c.name}) << c.what;
        fs::remove(path);
    }
}

// Inputs with nothing to measure or with broken samples still give a
// readable picture rather than a failure.
TEST_F(IrPictureFileTest, AwkwardResponsesStillGiveAPicture) {
    StereoIr notFinite(1.0, 1.5);
    notFinite.left[100] = std::numeric_limits<float>::quiet_NaN();
    notFinite.right[200] = std::numeric_limits<float>::infinity();
    StereoIr silent(1.0, 1.0);
    std::fill(silent.left.begin(), silent.left.end(), 0.0f);
    std::fill(silent.right.begin(), silent.right.end(), 0.0f);
    const StereoIr oneFrame(1.0, 1.0 / 48000.0);
    const StereoIr lowRate(1.0, 2.0, 100.0);  // Nyquist below the usual 20 Hz floor
    const struct {
        const char* what;
        const StereoIr& ir;
    } cases[] = {
        {"not finite", notFinite}, {"silent", silent}, {"one frame", oneFrame}, {"low rate", lowRate}};
    for (const auto& c : cases) {
        const fs::path path = dir_ / "ir.png";
        std::string error;
        ASSERT_TRUE(writeIrPicture(c.ir.input(1.0, std::string(400, 'W')), path.string(), error))
            << c.what << ": " << error;
        cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
        EXPECT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS) << c.what;
        cairo_surface_destroy(png);
    }
}

// The annotation of a synthetic response reports the T30 it was built with
// (within the scatter of noise) next to the set time.
TEST(T30AnnotationTest, ReportsMeasuredAndSetTimes) {
    const struct {
        double t60;
        double seconds;
        double rate;
    } cases[] = {{2.5, 2.5, 48000.0}, {0.8, 1.0, 44100.0}, {5.0, 5.0, 48000.0}};
    for (const auto& c : cases) {
        const StereoIr ir(c.t60, c.seconds, c.rate);
        const std::string text = t30Annotation(ir.t30(), ir.curve(), c.t60);
        double measured = 0.0;
        double set = 0.0;
        ASSERT_EQ(std::sscanf(text.c_str(), "T30 %lf s (set %lf s)", &measured, &set), 2) << text;
        EXPECT_NEAR(measured, c.t60, 0.05 * c.t60) << text;
        EXPECT_DOUBLE_EQ(set, std::round(c.t60 * 100.0) / 100.0) << text;
    }
}

// Too short for its energy to fall 35 dB before it stops: steady noise whose
// last sample alone holds more than a 3000th of the energy.
StereoIr tooShortToDecay() { return StereoIr(1000.0, 0.02); }

TEST(T30AnnotationTest, SaysWhyThereIsNoMeasurement) {
    const StereoIr shortTail = tooShortToDecay();
    const StereoIr cutOff(1.0, 0.4);  // ends 24 dB down
    std::vector<float> zeros(48000, 0.0f);
    const float* quiet[] = {zeros.data(), zeros.data()};
    const struct {
        quorelle::DecayMeasurement measurement;
        std::vector<double> curve;
        double set;
        const char* expected;
    } cases[] = {
        {shortTail.t30(), shortTail.curve(), 10.0, "T30 invalid: decay never reaches -35 dB (set 10.00 s)"},
        {shortTail.t30(), shortTail.curve(), 0.0, "T30 invalid: decay never reaches -35 dB"},
        {cutOff.t30(), cutOff.curve(), 1.0,
         "T30 invalid: response ends before its decay falls 45 dB (set 1.00 s)"},
        {quorelle::measureT30(quiet, 2, 48000, 48000.0), quorelle::energyDecayCurveDb(quiet, 2, 48000), 2.5,
         "T30 invalid: silent response (set 2.50 s)"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(c.measurement.valid);
        EXPECT_EQ(t30Annotation(c.measurement, c.curve, c.set), c.expected);
    }
}

TEST(T30AnnotationTest, LeavesOutAnUnknownSetTime) {
    quorelle::DecayMeasurement m;
    m.valid = true;
    m.seconds = 2.414;
    for (double unknown : {0.0, -1.0}) EXPECT_EQ(t30Annotation(m, {0.0, -40.0}, unknown), "T30 2.41 s");
}

// The line drawn over the curve is the fitted one: it crosses -5 dB and
// -35 dB where the curve does and falls 60 dB per T30.
TEST(DecayLineTest, RunsThroughTheFittedRange) {
    for (double t60 : {0.5, 2.5, 6.0}) {
        const StereoIr ir(t60, t60 * 1.2);
        const quorelle::DecayMeasurement m = ir.t30();
        ASSERT_TRUE(m.valid) << t60;
        const DecayLine line = fittedDecayLine(ir.curve(), ir.sampleRate, m);
        EXPECT_NEAR(line.slopeDbPerSecond, -60.0 / m.seconds, 1e-9);
        EXPECT_NEAR(line.levelAt(m.startTime), -5.0, 1.0) << t60;
        EXPECT_NEAR(line.levelAt(m.endTime), -35.0, 1.0) << t60;
    }
}

TEST(DecayLineTest, InvalidMeasurementGivesFlatLine) {
    const StereoIr ir = tooShortToDecay();
    const DecayLine line = fittedDecayLine(ir.curve(), ir.sampleRate, ir.t30());
    EXPECT_EQ(line.slopeDbPerSecond, 0.0);
    EXPECT_EQ(line.interceptDb, 0.0);
}

TEST(WaveformLevelRangeTest, TopIsTheNextTenDecibelsAboveThePeak) {
    const struct {
        double peak;
        double top;
    } cases[] = {{1.0, 0.0}, {0.5, 0.0}, {0.001, 0.0}, {1.5, 10.0}, {4.0, 20.0}, {0.0, 0.0}, {-1.0, 0.0}};
    for (const auto& c : cases) {
        const LevelRange range = waveformLevelRange(c.peak);
        EXPECT_EQ(range.topDb, c.top) << c.peak;
        EXPECT_EQ(range.bottomDb, c.top - kWaveformRangeDb) << c.peak;
    }
}

TEST(ColumnPeaksTest, EachColumnHoldsItsLoudestSample) {
    const std::vector<float> samples = {0.0f, 0.5f, -1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.01f};
    const std::vector<double> peaks = columnPeaksDb(samples, 4);
    ASSERT_EQ(peaks.size(), 4u);
    EXPECT_NEAR(peaks[0], 0.0, 1e-9);    // frames 0-2: the -1 of the next column's first frame
    EXPECT_NEAR(peaks[1], 0.0, 1e-9);    // frames 2-4
    EXPECT_TRUE(std::isinf(peaks[2]));   // frames 4-6: silent
    EXPECT_NEAR(peaks[3], -40.0, 1e-5);  // frames 6-7
    EXPECT_TRUE(columnPeaksDb({}, 4).empty());
}

// Reads the picture back as 8-bit RGB.
class Picture {
public:
    explicit Picture(const std::string& path) : surface_(cairo_image_surface_create_from_png(path.c_str())) {}
    ~Picture() { cairo_surface_destroy(surface_); }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    bool ok() const { return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS; }
    bool is(int x, int y, const Rgb& colour) const {
        const unsigned char* row = cairo_image_surface_get_data(surface_) +
                                   static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(surface_);
        const uint32_t pixel = reinterpret_cast<const uint32_t*>(row)[x];
        const auto near = [](uint32_t channel, double want) {
            return std::abs(static_cast<int>(channel) - static_cast<int>(std::lround(want * 255.0))) <= 2;
        };
        return near((pixel >> 16) & 0xff, colour.r) && near((pixel >> 8) & 0xff, colour.g) &&
               near(pixel & 0xff, colour.b);
    }
    /// Pixels of `colour` in column x between rows y0 and y1.
    int count(int x, double y0, double y1, const Rgb& colour) const {
        int n = 0;
        for (int y = static_cast<int>(y0); y < static_cast<int>(y1); ++y) n += is(x, y, colour) ? 1 : 0;
        return n;
    }

private:
    cairo_surface_t* surface_;
};

constexpr Rgb kLeftColour{0.15, 0.37, 0.70};
constexpr Rgb kT30Colour{0.15, 0.37, 0.70};

// A reverb's response: the direct sound at full scale, then a tail 40 dB
// below it. The level panel must show the tail, not a flat line under the
// direct sound's spike.
TEST_F(IrPictureFileTest, LevelPanelShowsATailFarBelowTheDirectSound) {
    StereoIr ir(1.0, 1.5);
    for (auto* channel : {&ir.left, &ir.right}) {
        for (float& x : *channel) x *= 0.01f;
        (*channel)[0] = 1.0f;
    }
    const fs::path path = dir_ / "ir.png";
    std::string error;
    ASSERT_TRUE(writeIrPicture(ir.input(1.0), path.string(), error)) << error;
    const Picture picture(path.string());
    ASSERT_TRUE(picture.ok());
    const Rect& r = kLeftWavePanel;
    for (double seconds : {0.1, 0.3, 0.6}) {
        const int x = static_cast<int>(r.x + 1 + seconds / 1.5 * (r.w - 2));
        // The tail's peak level there: about -45 dB at the start, falling 60 dB a second.
        const double expectedDb = -45.0 - 60.0 * seconds;
        const int height = picture.count(x, r.y, r.bottom(), kLeftColour);
        EXPECT_NEAR(height, (expectedDb + kWaveformRangeDb) / kWaveformRangeDb * r.h, 0.12 * r.h)
            << "at " << seconds << " s";
    }
}

// The band panel draws the figures it is given (the reverb alone), not those
// of the response drawn, which here decays in 0.5 s in every band.
TEST_F(IrPictureFileTest, BandPanelDrawsTheGivenReverbTimes) {
    const StereoIr ir(0.5, 1.0);
    quorelle::ReverbDecay decay;
    decay.curveDb = ir.curve();
    decay.t30 = ir.t30();
    for (double hz : quorelle::kOctaveBandCentresHz) {
        quorelle::BandDecay band;
        band.centreHz = hz;
        band.t30.valid = hz == 500.0 || hz == 8000.0;
        band.t30.seconds = hz == 500.0 ? 2.0 : 1.0;
        decay.bands.push_back(band);
    }
    IrPictureInput input = ir.input(0.0);
    input.decay = &decay;
    const fs::path path = dir_ / "ir.png";
    std::string error;
    ASSERT_TRUE(writeIrPicture(input, path.string(), error)) << error;
    const Picture picture(path.string());
    ASSERT_TRUE(picture.ok());

    const Rect& r = kBandPanel;
    const double slot = r.w / static_cast<double>(quorelle::kOctaveBandCentresHz.size());
    std::vector<int> heights;
    for (std::size_t k = 0; k < quorelle::kOctaveBandCentresHz.size(); ++k) {
        const int x = static_cast<int>(r.x + slot * (static_cast<double>(k) + 0.5)) - 12;
        heights.push_back(picture.count(x, r.y, r.bottom(), kT30Colour));
    }
    // 500 Hz is bands[2], 8 kHz bands[6]; the others have no T30 and no bar.
    EXPECT_GT(heights[6], 30);
    EXPECT_NEAR(static_cast<double>(heights[2]) / heights[6], 2.0, 0.05);
    for (std::size_t k : {0u, 1u, 3u, 4u, 5u}) EXPECT_EQ(heights[k], 0) << k;
}

}  // namespace
}  // namespace solenne_cli
