// The wet sound's low cut, high cut and width, and the modulation of the
// network's lines: what they do to the sound, that the block renderer gives
// the per-frame path's bits with them in use, that moving them does not click,
// and that the bounds sleeping relies on hold. (Random sessions of every
// parameter, against the per-frame path and a never-sleeping engine, are in
// FastPathEquivalenceTest.cpp and SleepTest.cpp.)

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <random>
#include <sstream>
#include <vector>

#include "EngineTestSupport.h"

namespace quorelle {
namespace solenne {
namespace {

using test::Stereo;

Stereo sine(std::size_t frames, double hz, double rate, float amplitude = 0.5f) {
    Stereo s(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        s.left[i] = s.right[i] = amplitude * static_cast<float>(std::sin(6.283185307179586 * hz * i / rate));
    }
    return s;
}

double energy(const std::vector<float>& x, std::size_t from) {
    double sum = 0.0;
    for (std::size_t i = from; i < x.size(); ++i) sum += static_cast<double>(x[i]) * x[i];
    return sum;
}

double decibels(double ratio) { return 10.0 * std::log10(ratio); }

/// The wet sound alone of a steady sine, once the reverb has filled.
Stereo wetOfSine(double hz, std::initializer_list<test::Setting> settings, double rate = 48000.0) {
    ReverbEngine engine;
    engine.prepare(rate, 512);
    test::applySettings(engine, {{kMasterMix, 100.0}, {kReverbTime, 0.8}, {kRoomSize, 4.0}});
    for (const test::Setting& s : settings) engine.setParameter(s.first, s.second);
    return test::render(engine, sine(static_cast<std::size_t>(rate * 2.5), hz, rate), 512);
}

struct CutCase {
    const char* what;
    ParamId id;
    double cutoff;
    double stopHz;  ///< an octave beyond the cutoff: at least 10 dB lower
    double passHz;  ///< a decade before it: within 1 dB
};

TEST(WetCuts, AnOctaveBeyondTheCutoffIsTenDecibelsDownAndTheBandBeforeItStays) {
    const CutCase cases[] = {
        {"low cut", kLowCut, 200.0, 100.0, 2000.0},
        {"high cut", kHighCut, 2000.0, 4000.0, 200.0},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t from = 48000;
        const double stopped = energy(wetOfSine(c.stopHz, {{c.id, c.cutoff}}).left, from) /
                               energy(wetOfSine(c.stopHz, {}).left, from);
        const double passed = energy(wetOfSine(c.passHz, {{c.id, c.cutoff}}).left, from) /
                              energy(wetOfSine(c.passHz, {}).left, from);
        EXPECT_LE(decibels(stopped), -10.0);
        EXPECT_NEAR(decibels(passed), 0.0, 1.0);
    }
}

TEST(WetWidth, NoneMakesBothSidesOneAndTwiceDoublesTheSide) {
    const Stereo noise = test::noise(48000, 7);
    auto wet = [&noise](double width) {
        ReverbEngine engine;
        engine.prepare(48000.0, 512);
        test::applySettings(engine, {{kMasterMix, 100.0}, {kStereoWidth, width}});
        return test::render(engine, noise, 512);
    };
    const Stereo mono = wet(0.0), normal = wet(100.0), wide = wet(200.0);
    double side = 0.0, wideSide = 0.0, midDifference = 0.0;
    for (std::size_t i = 0; i < noise.frames(); ++i) {
        ASSERT_EQ(mono.left[i], mono.right[i]) << "frame " << i;
        const double s = 0.5 * (normal.left[i] - normal.right[i]);
        const double w = 0.5 * (wide.left[i] - wide.right[i]);
        side += s * s;
        wideSide += (w - 2.0 * s) * (w - 2.0 * s);
        midDifference = std::max(midDifference, std::fabs(0.5 * (wide.left[i] + wide.right[i]) -
                                                          0.5 * (normal.left[i] + normal.right[i])));
    }
    ASSERT_GT(side, 0.0);
    EXPECT_LT(wideSide / side, 1e-10) << "the side at 200 % is not twice the side at 100 %";
    EXPECT_LT(midDifference, 1e-6);
}

TEST(WetWidth, AMonoOutputSoundsAsAtOneHundredPercent) {
    const Stereo noise = test::noise(20000, 8);
    Stereo outs[2];
    for (int k = 0; k < 2; ++k) {
        ReverbEngine engine;
        engine.prepare(44100.0, 256);
        engine.setMonoOutput(true);
        test::applySettings(engine, {{kStereoWidth, k == 0 ? 100.0 : 180.0}});
        outs[k] = test::render(engine, noise, 256);
    }
    for (std::size_t i = 0; i < noise.frames(); ++i) {
        ASSERT_TRUE(test::sameBits(outs[0].right[i], outs[1].right[i])) << "frame " << i;
    }
}

/// The largest step between two neighbouring output samples, both sides.
float largestStep(const Stereo& s) {
    float step = 0.0f;
    for (std::size_t i = 1; i < s.frames(); ++i) {
        step = std::max({step, std::fabs(s.left[i] - s.left[i - 1]), std::fabs(s.right[i] - s.right[i - 1])});
    }
    return step;
}

struct SweepCase {
    const char* what;
    ParamId id;
    double from;
    double to;
    bool logarithmic;  ///< the settings on the way, as the control moves
};

// A low sine, with the parameter moved from one end of its range to the other
// between two blocks: no sample steps further than the sound's own steps at
// any setting on the way.
TEST(WetShaping, MovingEachEndToEndInOneBlockGivesNoStepBeyondTheSoundsOwn) {
    const SweepCase cases[] = {
        {"low cut up", kLowCut, 20.0, 1000.0, true},
        {"low cut down", kLowCut, 1000.0, 20.0, true},
        {"high cut down", kHighCut, 20000.0, 1000.0, true},
        {"high cut up", kHighCut, 1000.0, 20000.0, true},
        {"width up", kStereoWidth, 0.0, 200.0, false},
        {"width down", kStereoWidth, 200.0, 0.0, false},
        {"modulation up", kModulation, 0.0, 100.0, false},
        {"modulation down", kModulation, 100.0, 0.0, false},
    };
    const double rate = 48000.0;
    const Stereo in = sine(256 * 282, 110.0, rate);  // 1.5 s in whole blocks
    auto renderWith = [&](ParamId id, double first, double second) {
        ReverbEngine engine;
        engine.prepare(rate, 256);
        test::applySettings(engine, {{kMasterMix, 80.0}, {kReverbTime, 1.2}, {id, first}});
        Stereo out(in.frames());
        for (std::size_t at = 0; at < in.frames(); at += 256) {
            if (at == 256 * 188) engine.setParameter(id, second);
            engine.process(in.left.data() + at, in.right.data() + at, out.left.data() + at,
                           out.right.data() + at, 256);
        }
        return out;
    };
    for (const SweepCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The sound's own steps: at every setting the move passes through (the
        // phase of the wet sound against the dry changes with the cutoff, and
        // with it the level of their sum), each held from the start.
        float own = 0.0f;
        for (int k = 0; k <= 16; ++k) {
            const double t = k / 16.0;
            const double value =
                c.logarithmic ? c.from * std::pow(c.to / c.from, t) : c.from + (c.to - c.from) * t;
            own = std::max(own, largestStep(renderWith(c.id, value, value)));
        }
        EXPECT_LE(largestStep(renderWith(c.id, c.from, c.to)), own * 1.05f);
    }
}

// With the cuts and the width in use and moving, the block renderer of every
// instruction set gives the per-frame path's bits, in blocks of any size.
TEST(WetShaping, EveryRendererGivesThePerFramePathsBits) {
    const Stereo in = test::noise(96000, 3);
    const int32_t sizes[] = {1, 5, 16, 31, 32, 64, 100, 256, 257, 700, 1024};
    for (const SimdLevel level : ReverbEngine::simdLevelsHere()) {
        SCOPED_TRACE(simdLevelName(level));
        std::mt19937 rng(11);
        ReverbEngine fast, reference;
        fast.setSimdLevel(level);
        fast.setSleepEnabled(false);
        for (ReverbEngine* e : {&fast, &reference}) {
            e->prepare(48000.0, 1024);
            test::applySettings(*e, {{kRoomSize, 2.0}});
        }
        std::vector<float> a(2048), b(2048), c(2048), d(2048);
        for (std::size_t at = 0; at < in.frames();) {
            if (rng() % 6 == 0) {
                const ParamId ids[] = {kLowCut, kHighCut, kStereoWidth, kMasterMix};
                const ParamId id = ids[rng() % 4];
                // Now and then exactly at an end, where a cut is Off.
                const double unit = rng() % 3 == 0 ? static_cast<double>(rng() % 2) : (rng() % 1000) / 1000.0;
                const double lo = id == kLowCut ? 20.0 : id == kHighCut ? 1000.0 : 0.0;
                const double hi = id == kLowCut      ? 1000.0
                                  : id == kHighCut   ? 20000.0
                                  : id == kMasterMix ? 100.0
                                                     : 200.0;
                const double value = lo + (hi - lo) * unit;
                fast.setParameter(id, value);
                reference.setParameter(id, value);
            }
            const auto n = static_cast<int32_t>(std::min<std::size_t>(sizes[rng() % 11], in.frames() - at));
            fast.process(in.left.data() + at, in.right.data() + at, a.data(), b.data(), n);
            reference.processReference(in.left.data() + at, in.right.data() + at, c.data(), d.data(), n);
            for (int32_t i = 0; i < n; ++i) {
                ASSERT_TRUE(test::sameBits(a[i], c[i]) && test::sameBits(b[i], d[i]))
                    << "frame " << at + i << ": " << a[i] << ", " << b[i] << " against " << c[i] << ", "
                    << d[i];
            }
            at += static_cast<std::size_t>(n);
        }
    }
}

/// A cut at `hz` as the shaper makes it, taken alone.
WetShaper::Cut cutAt(bool highPass, double hz, double rate) {
    WetShaper shaper;
    shaper.prepare(rate);
    shaper.setTargets(highPass ? hz : 20.0, highPass ? 20000.0 : hz, 100.0, false);
    return highPass ? shaper.lowCut() : shaper.highCut();
}

/// Runs the section from the given memory with the given input (zero after
/// `impulse` frames); answers the sum of magnitudes and the peak of the output.
std::pair<double, double> response(const WetShaper::Cut& c, double impulse, double x1, double x2, double y1,
                                   double y2) {
    double xm1 = x1, xm2 = x2, ym1 = y1, ym2 = y2, sum = 0.0, peak = 0.0;
    for (int n = 0; n < 2000000; ++n) {
        const double x = n == 0 ? impulse : 0.0;
        const double y = ((c.b0 * x + c.b1 * xm1) + (c.b2 * xm2 - c.a2 * ym2)) - c.a1 * ym1;
        xm2 = xm1;
        xm1 = x;
        ym2 = ym1;
        ym1 = y;
        sum += std::fabs(y);
        peak = std::max(peak, std::fabs(y));
        if (n > 64 && std::fabs(y) + std::fabs(ym2) < 1e-15) break;
    }
    return {sum, peak};
}

// What sleeping assumes of the cuts: the summed magnitude of each one's
// impulse response, and the peak its memory alone gives per unit held (for
// every sign of the four values it holds), anywhere in its range at common
// and extreme rates.
TEST(WetCuts, StayWithinTheGainBoundsSleepingAssumes) {
    for (const double rate : {1000.0, 8000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0}) {
        for (int k = 0; k <= 200; ++k) {
            const double t = k / 200.0;
            const WetShaper::Cut low = cutAt(true, 20.0 * std::pow(50.0, t), rate);
            const WetShaper::Cut high = cutAt(false, 1000.0 * std::pow(20.0, t), rate);
            ASSERT_LE(response(low, 1.0, 0, 0, 0, 0).first, WetShaper::kCutGainBound) << rate << " Hz, " << t;
            ASSERT_LE(response(high, 1.0, 0, 0, 0, 0).first, WetShaper::kCutGainBound)
                << rate << " Hz, " << t;
            for (const WetShaper::Cut* c : {&low, &high}) {
                for (int signs = 0; signs < 16; ++signs) {
                    double s[4];
                    for (int b = 0; b < 4; ++b) s[b] = (signs >> b) & 1 ? 1.0 : -1.0;
                    ASSERT_LE(response(*c, 0.0, s[0], s[1], s[2], s[3]).second,
                              WetShaper::kMemoryGainFactor / (1.0 - std::sqrt(c->a2)))
                        << rate << " Hz, " << t;
                }
            }
        }
    }
}

/// In place: the discrete Fourier transform of a power-of-two length.
void fourier(std::vector<std::complex<double>>& a) {
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (std::size_t length = 2; length <= n; length <<= 1) {
        const double angle = -6.283185307179586 / static_cast<double>(length);
        const std::complex<double> turn(std::cos(angle), std::sin(angle));
        for (std::size_t i = 0; i < n; i += length) {
            std::complex<double> w(1.0);
            for (std::size_t j = 0; j < length / 2; ++j) {
                const std::complex<double> x = a[i + j], y = a[i + j + length / 2] * w;
                a[i + j] = x + y;
                a[i + j + length / 2] = x - y;
                w *= turn;
            }
        }
    }
}

/// How peaky the late tail's spectrum is: of the impulse response's late
/// part (from 0.5 s, 2^17 frames at 48 kHz, decay undone with the set reverb
/// time, Hann window), the 99th percentile of the magnitudes from 300 Hz to
/// 6 kHz over their median, in dB. A noise-like tail reads about 8.2 dB; a
/// metallic one, with its few strong modes, reads more.
double tailPeakiness(const std::vector<float>& response, double rate, double reverbTime) {
    const std::size_t start = static_cast<std::size_t>(rate / 2), n = std::size_t{1} << 17;
    std::vector<std::complex<double>> spectrum(n);
    const double undo = std::log(1000.0) / reverbTime;
    for (std::size_t i = 0; i < n; ++i) {
        const double window = 0.5 - 0.5 * std::cos(6.283185307179586 * static_cast<double>(i) / n);
        spectrum[i] = response[start + i] * std::exp(undo * (start + i) / rate) * window;
    }
    fourier(spectrum);
    std::vector<double> magnitudes;
    for (std::size_t b = 0; b < n / 2; ++b) {
        const double hz = b * rate / n;
        if (hz >= 300.0 && hz <= 6000.0) magnitudes.push_back(std::abs(spectrum[b]));
    }
    std::sort(magnitudes.begin(), magnitudes.end());
    const double p99 = magnitudes[magnitudes.size() * 99 / 100], median = magnitudes[magnitudes.size() / 2];
    return 20.0 * std::log10(p99 / median);
}

// "[FP] Wash", the longest tail of the factory presets, rings with fewer
// modes than noise; full modulation smooths its spectrum by 2 dB or more on
// either side.
TEST(Modulation, AtFullDepthWashsLateTailIsAtLeastTwoDecibelsLessPeaky) {
    const double rate = 48000.0;
    Stereo responses[2];
    for (int k = 0; k < 2; ++k) {
        ReverbEngine engine;
        engine.prepare(rate, 512);
        test::applySettings(engine, {{kPreDelay, 60.0},
                                     {kDiffusion, 100.0},
                                     {kBrightness, 9000.0},
                                     {kReverbTime, 8.0},
                                     {kEarlyLate, 25.0},
                                     {kMasterMix, 100.0},
                                     {kRoomSize, 9.0},
                                     {kErSpread, 0.0},
                                     {kModulation, k == 0 ? 0.0 : 100.0}});
        Stereo impulse(static_cast<std::size_t>(rate / 2) + (std::size_t{1} << 17));
        impulse.left[0] = impulse.right[0] = 1.0f;
        responses[k] = test::render(engine, impulse, 512);
    }
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side == 0 ? "left" : "right");
        const double still = tailPeakiness(side == 0 ? responses[0].left : responses[0].right, rate, 8.0);
        const double moving = tailPeakiness(side == 0 ? responses[1].left : responses[1].right, rate, 8.0);
        EXPECT_LE(moving, still - 2.0) << "still " << still << " dB, modulated " << moving << " dB";
    }
}

}  // namespace
}  // namespace solenne
}  // namespace quorelle
