// The octave-band filters and the band-wise decay figures, on synthetic
// responses whose decay in each band is known.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "analysis/OctaveBands.h"
#include "analysis/ReverbDecay.h"
#include "support/TestSignals.h"

namespace quorelle {
namespace {

constexpr double kPi = 3.14159265358979323846;

double gainDb(const std::vector<Biquad>& sections, double hz, double rate) {
    return 20.0 * std::log10(cascadeGain(sections, hz, rate));
}

// The band-pass keeps its shape at every rate: unit gain at the centre, 3 dB
// down at the edges half an octave either side, and skirts near those of a
// sixth-order Butterworth band-pass (19.6 dB down an octave from the centre,
// 43.5 dB two octaves away; the bilinear transform squeezes the highest
// bands' lower skirt a little).
TEST(OctaveBands, ShapeAtEveryRate) {
    for (double rate : {44100.0, 48000.0, 96000.0, 192000.0}) {
        for (double centre : kOctaveBandCentresHz) {
            const std::vector<Biquad> sections = octaveBandSections(centre, rate);
            ASSERT_EQ(sections.size(), 3u) << centre << " Hz at " << rate;
            const struct {
                double hz;
                double expectedDb;
                double toleranceDb;
            } points[] = {
                {centre, 0.0, 1e-9},
                {centre / std::sqrt(2.0), -3.01, 0.05},
                {centre * std::sqrt(2.0), -3.01, 0.05},
                {centre / 2.0, -19.6, 2.0},
                {centre / 4.0, -43.5, 3.0},
            };
            for (const auto& p : points)
                EXPECT_NEAR(gainDb(sections, p.hz, rate), p.expectedDb, p.toleranceDb)
                    << centre << " Hz band at " << p.hz << " Hz, rate " << rate;
            // Above the band the bilinear transform only steepens the skirt.
            if (centre * 2.0 < rate / 2.0) {
                EXPECT_LT(gainDb(sections, centre * 2.0, rate), -19.0) << centre << " Hz band at " << rate;
            }
        }
    }
}

// Bands whose upper edge comes too near Nyquist are left out, not aliased.
TEST(OctaveBands, BandsAboveTheRateAreLeftOut) {
    const struct {
        double rate;
        double highestCentre;
    } cases[] = {
        {8000.0, 2000.0}, {16000.0, 4000.0}, {22050.0, 4000.0}, {32000.0, 8000.0}, {48000.0, 8000.0}};
    std::vector<float> click(4000, 0.0f);
    click[10] = 1.0f;
    const float* channels[] = {click.data()};
    for (const auto& c : cases) {
        const ReverbDecay decay = analyseReverbDecay(channels, 1, 4000, c.rate);
        ASSERT_FALSE(decay.bands.empty()) << c.rate;
        EXPECT_EQ(decay.bands.front().centreHz, 125.0) << c.rate;
        EXPECT_EQ(decay.bands.back().centreHz, c.highestCentre) << c.rate;
        for (double centre : kOctaveBandCentresHz) {
            EXPECT_EQ(octaveBandFits(centre, c.rate), centre <= c.highestCentre)
                << centre << " at " << c.rate;
            EXPECT_EQ(octaveBandSections(centre, c.rate).empty(), centre > c.highestCentre);
        }
    }
}

struct BandTime {
    double centreHz;
    double t60;
};

// Decaying tones spread over the middle third of each band's octave, random
// in frequency and phase, each band falling 60 dB in its own time. Enough
// tones that their beating averages out over a fit.
std::vector<float> bandedDecay(const std::vector<BandTime>& bands, double seconds, double rate,
                               uint32_t seed) {
    std::vector<double> sum(static_cast<std::size_t>(seconds * rate), 0.0);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> offset(-1.0 / 6.0, 1.0 / 6.0);
    std::uniform_real_distribution<double> phase(0.0, 2.0 * kPi);
    for (const BandTime& band : bands) {
        for (int tone = 0; tone < 64; ++tone) {
            const double w = 2.0 * kPi * band.centreHz * std::exp2(offset(rng)) / rate;
            // A decaying rotation, one step per frame.
            const std::complex<double> step = std::polar(std::pow(10.0, -3.0 / (band.t60 * rate)), w);
            std::complex<double> z = std::polar(1.0, phase(rng));
            for (double& x : sum) {
                x += z.imag();
                z *= step;
            }
        }
    }
    return std::vector<float>(sum.begin(), sum.end());
}

// Each band reads its own decay, at two rates, and the mid-frequency figure
// is the mean of the 500 Hz and 1 kHz bands. Neighbouring bands differ by 20 %
// or more; a band's reading scatters by up to about 7 % with the tones drawn
// (fewer cycles fit into a low band's decay), hence 8 %.
TEST(ReverbDecayBands, EachBandReadsItsOwnDecay) {
    const std::vector<BandTime> bands = {{125.0, 2.4},  {250.0, 2.0},  {500.0, 1.6}, {1000.0, 1.3},
                                         {2000.0, 1.0}, {4000.0, 0.8}, {8000.0, 0.6}};
    for (double rate : {44100.0, 96000.0}) {
        const std::vector<float> left = bandedDecay(bands, 3.0, rate, 11);
        const std::vector<float> right = bandedDecay(bands, 3.0, rate, 12);
        const float* channels[] = {left.data(), right.data()};
        const ReverbDecay decay = analyseReverbDecay(channels, 2, static_cast<int64_t>(left.size()), rate);
        ASSERT_EQ(decay.bands.size(), bands.size());
        for (std::size_t k = 0; k < bands.size(); ++k) {
            const BandDecay& band = decay.bands[k];
            EXPECT_EQ(band.centreHz, bands[k].centreHz);
            ASSERT_TRUE(band.t30.valid) << band.centreHz << " Hz at " << rate;
            EXPECT_NEAR(band.t30.seconds, bands[k].t60, 0.08 * bands[k].t60)
                << band.centreHz << " Hz at " << rate;
        }
        const BandDecay* mid500 = findBand(decay, 500.0);
        const BandDecay* mid1k = findBand(decay, 1000.0);
        ASSERT_TRUE(mid500 && mid1k);
        EXPECT_DOUBLE_EQ(decay.t30Mid, (mid500->t30.seconds + mid1k->t30.seconds) / 2.0);
        EXPECT_DOUBLE_EQ(decay.edtMid, (mid500->edt.seconds + mid1k->edt.seconds) / 2.0);
    }
}

// Noise that falls 60 dB in 0.3 s in every band, about the shortest decay
// the factory presets ask for: the band filters' own ringing, longest in the
// lowest band, must not show in it.
TEST(ReverbDecayBands, ShortDecaysReadTrueInEveryBand) {
    const double rate = 48000.0;
    const std::vector<float> left = testsupport::decayingNoise(0.3, 0.6, rate, 31);
    const std::vector<float> right = testsupport::decayingNoise(0.3, 0.6, rate, 32);
    const float* channels[] = {left.data(), right.data()};
    const ReverbDecay decay = analyseReverbDecay(channels, 2, static_cast<int64_t>(left.size()), rate);
    ASSERT_EQ(decay.bands.size(), kOctaveBandCentresHz.size());
    for (const BandDecay& band : decay.bands) {
        ASSERT_TRUE(band.t30.valid) << band.centreHz;
        EXPECT_NEAR(band.t30.seconds, 0.3, 0.03) << band.centreHz << " Hz";
    }
}

}  // namespace
}  // namespace quorelle
