// The impulse-response picture: the file it writes (size, atomic replacement,
// failures that leave the folder as it was) and the decay numbers it shows.

#include <cairo.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "irpicture/IrPicture.h"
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

}  // namespace
}  // namespace solenne_cli
