// Processing as hosts call it: every common sample rate, one-sample and empty
// blocks, parameter flushes with no channel buffers, and however a host
// splits the audio into blocks.

#include <random>

#include "ConformanceSupport.h"

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace conformance;

namespace {

const double kRates[] = {8000, 22050, 44100, 48000, 88200, 96000, 192000, 384000};

/// A host's irregular blocks: 0 stands for a parameter flush (no samples,
/// no channel buffers) carrying an unchanged value, the others are frames.
const int kIrregularBlocks[] = {1, 0, 17, 512, 1, 1, 0, 300, 64, 511, 2, 129};

/// Runs `in` through `p` in the irregular block pattern; 32-bit samples.
Signal renderIrregular(vsthost::ProcessorInstance& p, const Signal& in, ParamID flushId,
                       ParamValue flushValue) {
    vsthost::ProcessBuffers buffers(2, 512);
    Signal out = silence(in.l.size());
    size_t start = 0;
    for (size_t k = 0; start < in.l.size(); ++k) {
        const int block = kIrregularBlocks[k % (sizeof kIrregularBlocks / sizeof kIrregularBlocks[0])];
        if (block == 0) {
            vsthost::ParameterChanges changes;
            changes.add(flushId, 0, flushValue);
            ProcessData& data = buffers.prepare(0, &changes);
            buffers.inputBus().channelBuffers32 = nullptr;
            buffers.outputBus().channelBuffers32 = nullptr;
            EXPECT_EQ(p.process(data), kResultOk);
            buffers.setInPlace(false);  // binds the channel buffers again
            continue;
        }
        const int n = static_cast<int>(std::min<size_t>(static_cast<size_t>(block), in.l.size() - start));
        std::memcpy(buffers.input32(0), in.l.data() + start, sizeof(float) * n);
        std::memcpy(buffers.input32(1), in.r.data() + start, sizeof(float) * n);
        EXPECT_EQ(p.process(buffers.prepare(n)), kResultOk);
        std::memcpy(out.l.data() + start, buffers.output32(0), sizeof(float) * n);
        std::memcpy(out.r.data() + start, buffers.output32(1), sizeof(float) * n);
        start += static_cast<size_t>(n);
    }
    return out;
}

// At every common rate, through one-sample blocks, parameter flushes without
// buffers and full blocks: a finite, bounded reverb that decays in the time
// set, the same at every rate (delays and filters follow the rate).
TEST(Processing, EveryCommonRateGivesTheSameReverbTimeThroughIrregularBlocks) {
    Settings settings;
    settings.reverbTime = 0.8;
    settings.preDelay = 10;
    settings.mix = 100;
    settings.earlyLate = 0;
    settings.brightness = 20000;
    std::vector<double> times;
    for (double rate : kRates) {
        SCOPED_TRACE(testing::Message() << rate << " Hz");
        auto p = makeProcessor(settings, rate);
        settle(*p);
        // The flush re-sends the mix the processor already has.
        const Signal out = renderIrregular(*p, impulse(static_cast<size_t>(rate * 1.2)), 5, 1.0);
        ASSERT_TRUE(allFinite(out));
        EXPECT_LT(peak(out), 2.0f);
        EXPECT_GT(peak(out, static_cast<size_t>(rate * 0.05)), 1e-3f) << "no reverb";
        const double t = reverbTime(out, rate);
        times.push_back(t);
        EXPECT_NEAR(t, settings.reverbTime, 0.25 * settings.reverbTime);
    }
    const auto [lo, hi] = std::minmax_element(times.begin(), times.end());
    EXPECT_LT(*hi / *lo, 1.15) << "the decay time depends on the sample rate";
}

// Where no parameter changes, how a host splits the audio does not change the
// output, nor do parameter flushes in between that re-send a value unchanged. The smoothed controls move once
// per processing call, so this holds exactly once they have settled (a few hundred calls after a change;
// before that the number of calls shows in the output). Each instance settles first.
TEST(Processing, SplittingTheAudioIntoBlocksDoesNotChangeTheOutput) {
    struct Case {
        const char* what;
        Settings settings;
        SymbolicSampleSizes size;
    };
    Settings bright;
    bright.reverbTime = 1.5;
    bright.room = 3;
    bright.spread = 10;
    bright.levelL = 6;
    bright.levelR = -9;
    const Case cases[] = {
        {"defaults, 32-bit", Settings{}, kSample32},
        {"small room, wide spread, 32-bit", bright, kSample32},
        {"defaults, 64-bit", Settings{}, kSample64},
    };
    Signal in{plugintest::noise(6000, 51), plugintest::noise(6000, 52)};
    in.l[100] = in.r[100] = 1.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto whole = makeProcessor(c.settings, 44100.0, 8192, c.size);
        auto split = makeProcessor(c.settings, 44100.0, 512, c.size);
        settle(*whole);
        settle(*split);
        const Signal expected = c.size == kSample64 ? plugintest::render64(*whole, in, 6000)
                                                    : plugintest::render32(*whole, in, 6000);
        // Random sizes from one frame up to more than the announced largest block.
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> size(1, 700);
        vsthost::ProcessBuffers buffers(2, 700, c.size);
        Signal got = silence(in.l.size());
        for (size_t start = 0; start < in.l.size();) {
            const int draw = size(rng);
            if (draw <= 40) {  // a parameter flush re-sending the room, without buffers
                vsthost::ParameterChanges changes;
                changes.add(6, 0, c.settings.room / 9.0);
                ProcessData& data = buffers.prepare(0, &changes);
                buffers.inputBus().channelBuffers32 = nullptr;
                buffers.outputBus().channelBuffers32 = nullptr;
                buffers.inputBus().channelBuffers64 = nullptr;
                buffers.outputBus().channelBuffers64 = nullptr;
                ASSERT_EQ(split->process(data), kResultOk);
                buffers.setInPlace(false);  // binds the channel buffers again
                continue;
            }
            const int n = static_cast<int>(std::min<size_t>(static_cast<size_t>(draw), in.l.size() - start));
            for (int ch = 0; ch < 2; ++ch) {
                const float* from = (ch == 0 ? in.l : in.r).data() + start;
                for (int i = 0; i < n; ++i) {
                    if (c.size == kSample64)
                        buffers.input64(ch)[i] = from[i];
                    else
                        buffers.input32(ch)[i] = from[i];
                }
            }
            ASSERT_EQ(split->process(buffers.prepare(n)), kResultOk);
            for (int ch = 0; ch < 2; ++ch) {
                float* to = (ch == 0 ? got.l : got.r).data() + start;
                for (int i = 0; i < n; ++i)
                    to[i] = c.size == kSample64 ? static_cast<float>(buffers.output64(ch)[i])
                                                : buffers.output32(ch)[i];
            }
            start += static_cast<size_t>(n);
        }
        EXPECT_TRUE(plugintest::sameSamples(got.l, expected.l));
        EXPECT_TRUE(plugintest::sameSamples(got.r, expected.r));
    }
}

}  // namespace
