// The spectrogram's numbers: energy lands in the right bins and the right
// columns, every channel counts, and levels are relative to the loudest cell.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "irpicture/Spectrogram.h"
#include "support/TestSignals.h"

namespace solenne_cli {
namespace {

// Runs the spectrogram on signals whose answer is known beforehand: steady tones, one tone per
// channel, a noise burst and silence. Each test builds its samples, passes them as an array of
// channel pointers with a transform length and a hop, then reads levels back by column and bin.
// Levels are in dB relative to the loudest cell, so the limits below are differences and do not
// depend on a signal's amplitude. The sample vectors own the data and have to outlive the call
// that reads them.
constexpr double kPi = 3.14159265358979323846;

// The phase is worked out afresh from n for each sample instead of being added up, so rounding
// does not build up over a long tone.
std::vector<float> sine(double hz, double sampleRate, int64_t frames, double amplitude = 0.5) {
    std::vector<float> out(static_cast<std::size_t>(frames));
    for (int64_t n = 0; n < frames; ++n) {
        out[static_cast<std::size_t>(n)] =
            static_cast<float>(amplitude * std::sin(2.0 * kPi * hz * static_cast<double>(n) / sampleRate));
    }
    return out;
}

// The strict comparison keeps the lower bin on a tie. The column must exist and hold at least one
// bin.
int loudestBin(const Spectrogram& s, int column) {
    int best = 0;
    for (int b = 1; b < s.bins; ++b) {
        if (s.at(column, b) > s.at(column, best)) best = b;
    }
    return best;
}

TEST(SpectrogramTest, SinePeaksInItsBin) {
    const struct {
        double sampleRate;
        double hz;
    } cases[] = {
        {48000.0, 1000.0},  {48000.0, 63.0},  {48000.0, 15000.0},
        {48000.0, 23000.0}, {44100.0, 440.0}, {96000.0, 40000.0},
    };
    for (const auto& c : cases) {
        const int fftSize = spectrogramFftSize(c.sampleRate);
        const int64_t frames = static_cast<int64_t>(c.sampleRate);  // one second
        const std::vector<float> tone = sine(c.hz, c.sampleRate, frames);
        const float* channels[] = {tone.data()};
        const Spectrogram s = computeSpectrogram(channels, 1, frames, c.sampleRate, fftSize, 4800);
        ASSERT_GT(s.columns, 2);
        // A middle column has its whole window inside the tone. At 48 kHz there are 10 columns,
        // and column 5 is centred on frame 24000 and spans 21952 to 26048.
        const int middle = s.columns / 2;
        const double binHz = c.sampleRate / fftSize;
        const int bin = loudestBin(s, middle);
        // A tone rarely falls exactly on a bin, so one bin of error is allowed. At 48 kHz a bin is
        // 11.72 Hz wide, and 1000 Hz lies at 85.33, nearest to bin 85 at 996.1 Hz.
        EXPECT_NEAR(s.binFrequency(bin), c.hz, binHz) << c.hz << " Hz at " << c.sampleRate;
        // The Hann window's leakage is far down a few bins away.
        const int away = bin + 6 < s.bins ? bin + 6 : bin - 6;
        EXPECT_LT(s.at(middle, away), s.at(middle, bin) - 40.0f) << c.hz;
    }
}

TEST(SpectrogramTest, ShapeAndAxes) {
    const std::vector<float> tone = sine(1000.0, 48000.0, 48000);
    const float* channels[] = {tone.data()};
    const Spectrogram s = computeSpectrogram(channels, 1, 48000, 48000.0, 4096, 1000);
    // A real signal of 4096 samples gives 4096 / 2 + 1 bins, from 0 Hz up to and including
    // Nyquist.
    EXPECT_EQ(s.bins, 2049);
    EXPECT_EQ(s.columns, 48);  // centres 0, 1000, ..., 47000
    EXPECT_DOUBLE_EQ(s.binFrequency(s.bins - 1), 24000.0);
    EXPECT_DOUBLE_EQ(s.columnTime(24), 0.5);
    EXPECT_EQ(s.levelDb.size(), static_cast<std::size_t>(s.columns) * s.bins);
    // The loudest cell is the reference, so the maximum is 0 dB whatever the tone's amplitude.
    EXPECT_FLOAT_EQ(*std::max_element(s.levelDb.begin(), s.levelDb.end()), 0.0f);
}

// Power from every channel is summed: a left-only and a right-only tone both show.
TEST(SpectrogramTest, EveryChannelContributes) {
    const double rate = 48000.0;
    const std::vector<float> left = sine(500.0, rate, 48000);
    const std::vector<float> right = sine(5000.0, rate, 48000);
    const float* channels[] = {left.data(), right.data()};
    const Spectrogram s = computeSpectrogram(channels, 2, 48000, rate, 4096, 4800);
    const int middle = s.columns / 2;
    const double binHz = rate / 4096;
    // The nearest bins are 43 (42.67 rounded) and 427 (426.67 rounded). Each tone lives in one
    // channel, so leaving out a channel would drop its bin far below the -3 dB limit.
    const int leftBin = static_cast<int>(std::lround(500.0 / binHz));
    const int rightBin = static_cast<int>(std::lround(5000.0 / binHz));
    EXPECT_GT(s.at(middle, leftBin), -3.0f);
    EXPECT_GT(s.at(middle, rightBin), -3.0f);
}

// Column k is centred on frame k * hop: a burst starting at 1 s is silent in
// columns well before 1 s and present in columns well after.
TEST(SpectrogramTest, ColumnsAreCentredOnTheirTime) {
    const double rate = 48000.0;
    const int64_t frames = 96000;
    std::vector<float> burst(static_cast<std::size_t>(frames), 0.0f);
    testsupport::NoiseSource noise(11);
    for (int64_t n = 48000; n < frames; ++n) burst[static_cast<std::size_t>(n)] = noise.next();
    const float* channels[] = {burst.data()};
    const int fftSize = 4096;
    const int hop = 480;
    const Spectrogram s = computeSpectrogram(channels, 1, frames, rate, fftSize, hop);
    // One column per hop: 96000 / 480.
    ASSERT_EQ(s.columns, 200);
    // Half a window is 2048 frames, about 43 ms: the reach of a column to either side of its
    // centre.
    const double halfWindow = fftSize / 2.0 / rate;
    for (int column = 0; column < s.columns; ++column) {
        const double t = s.columnTime(column);
        // The bins of a column lie next to each other in levelDb, so one column is a contiguous
        // slice.
        const float loudest =
            *std::max_element(s.levelDb.begin() + static_cast<std::ptrdiff_t>(column) * s.bins,
                              s.levelDb.begin() + static_cast<std::ptrdiff_t>(column + 1) * s.bins);
        // Before the burst the window holds nothing but zeros, so the floor is met exactly.
        // Columns from 0.96 s to 1.00 s go unchecked because their windows straddle the start or
        // are centred right on it. From 1.01 s on, more than half of the window lies after the
        // start.
        if (t + halfWindow < 1.0) {
            EXPECT_EQ(loudest, kSpectrogramFloorDb) << "column at " << t << " s";
        } else if (t > 1.0) {
            EXPECT_GT(loudest, -20.0f) << "column at " << t << " s";
        }
    }
}

TEST(SpectrogramTest, SilenceIsAtTheFloor) {
    const std::vector<float> silence(10000, 0.0f);
    const float* channels[] = {silence.data()};
    const Spectrogram s = computeSpectrogram(channels, 1, 10000, 48000.0, 1024, 256);
    ASSERT_GT(s.columns, 0);
    // Silence has no loudest cell to measure against, so the levels must come out as the floor,
    // not as the result of dividing by zero.
    for (float level : s.levelDb) ASSERT_EQ(level, kSpectrogramFloorDb);
}

// Each call spoils one argument of an otherwise valid set, so a failure points at the check
// concerned.
TEST(SpectrogramTest, BadArgumentsGiveNoColumns) {
    const std::vector<float> x(1000, 0.1f);
    const float* channels[] = {x.data()};
    const float* missing[] = {nullptr};
    EXPECT_EQ(computeSpectrogram(channels, 1, 0, 48000.0, 1024, 256).columns, 0);
    EXPECT_EQ(computeSpectrogram(channels, 1, 1000, 0.0, 1024, 256).columns, 0);
    EXPECT_EQ(computeSpectrogram(channels, 1, 1000, 48000.0, 1000, 256).columns, 0);  // not a power of two
    EXPECT_EQ(computeSpectrogram(channels, 1, 1000, 48000.0, 1024, 0).columns, 0);
    EXPECT_EQ(computeSpectrogram(missing, 1, 1000, 48000.0, 1024, 256).columns, 0);
}

// The expected sizes are 80 ms of samples rounded up to a power of two, held between 256 and
// 16384. At 44100 Hz, 3528 samples become 4096. At 1000 Hz, 80 would give 128 and is raised to
// 256; at 768000 Hz, 61440 would give 65536 and is cut to 16384.
TEST(SpectrogramTest, TransformLengthIsAboutEightyMilliseconds) {
    const struct {
        double rate;
        int size;
    } cases[] = {{44100.0, 4096}, {48000.0, 4096}, {96000.0, 8192},  {192000.0, 16384},
                 {8000.0, 1024},  {1000.0, 256},   {768000.0, 16384}};
    for (const auto& c : cases) EXPECT_EQ(spectrogramFftSize(c.rate), c.size) << c.rate;
}

}  // namespace
}  // namespace solenne_cli
