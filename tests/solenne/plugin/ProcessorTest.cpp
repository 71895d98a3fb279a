// The processor as a host drives it: buses, set-up, parameter changes and audio routing.

#include <cmath>
#include <tuple>

#include "PluginFixture.h"
#include "host/Strings.h"
#include "params/FactoryPresets.h"
#include "params/ParamRegistry.h"
#include "params/SolenneParams.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"
#include "pluginterfaces/vst/vstspeaker.h"

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace plugintest;

namespace {

TEST(Processor, FactoryCreatesItAndItNamesTheControllerClass) {
    auto p = makeProcessor(0);
    ASSERT_TRUE(p);
    TUID cid;
    ASSERT_EQ(p->component()->getControllerClassId(cid), kResultOk);
    // A host uses this id to find the controller that belongs to the processor, so it must stay
    // equal to the one the controller is registered under.
    EXPECT_EQ(vsthost::uidToString(cid), "3E91C6B55D07A2F8C4A81B6100000002");
}

TEST(Processor, InitializeCreatesOneStereoBusEachWay) {
    auto p = makeProcessor(0);
    ASSERT_TRUE(p);
    IComponent* c = p->component();
    EXPECT_EQ(c->getBusCount(kAudio, kInput), 1);
    EXPECT_EQ(c->getBusCount(kAudio, kOutput), 1);
    EXPECT_EQ(c->getBusCount(kEvent, kInput), 0);
    BusInfo info{};
    ASSERT_EQ(c->getBusInfo(kAudio, kInput, 0, info), kResultTrue);
    EXPECT_EQ(vsthost::toUtf8(info.name, 128), "Stereo In");
    EXPECT_EQ(info.channelCount, 2);
    EXPECT_EQ(info.busType, kMain);
    EXPECT_EQ(info.flags, static_cast<uint32>(BusInfo::kDefaultActive));
    ASSERT_EQ(c->getBusInfo(kAudio, kOutput, 0, info), kResultTrue);
    EXPECT_EQ(vsthost::toUtf8(info.name, 128), "Stereo Out");
    EXPECT_EQ(p->processor()->getLatencySamples(), 0u);
    EXPECT_EQ(p->processor()->setProcessing(true), kNotImplemented);
}

// Equal channel counts are not enough: 5.1 on both sides and empty on both sides match and are
// still refused. Each case reads the arrangement back, since a host that was refused asks what the
// processor uses instead.
TEST(Processor, AcceptsOnlyOneMonoOrStereoBusWithTheSameCountOnBothSides) {
    struct Case {
        const char* what;
        std::vector<SpeakerArrangement> ins, outs;
        tresult expected;
    };
    // A single speaker other than the one in kMono. It has to be accepted for its channel count
    // and then reported back as given, not replaced by kMono.
    const SpeakerArrangement leftOnly = kSpeakerL;
    const Case cases[] = {
        {"stereo to stereo", {SpeakerArr::kStereo}, {SpeakerArr::kStereo}, kResultOk},
        {"mono to mono", {SpeakerArr::kMono}, {SpeakerArr::kMono}, kResultOk},
        {"any single speaker", {leftOnly}, {SpeakerArr::kMono}, kResultOk},
        {"mono to stereo", {SpeakerArr::kMono}, {SpeakerArr::kStereo}, kResultFalse},
        {"stereo to mono", {SpeakerArr::kStereo}, {SpeakerArr::kMono}, kResultFalse},
        {"two input buses", {SpeakerArr::kStereo, SpeakerArr::kStereo}, {SpeakerArr::kStereo}, kResultFalse},
        {"no buses", {}, {}, kResultFalse},
        {"5.1 both sides", {SpeakerArr::k51}, {SpeakerArr::k51}, kResultFalse},
        {"empty arrangement", {SpeakerArr::kEmpty}, {SpeakerArr::kEmpty}, kResultFalse},
    };
    for (const Case& c : cases) {
        auto p = makeProcessor(0);
        // The call takes pointers to non-const arrangements, so it gets copies and the case stays
        // as written for the comparison below.
        auto ins = c.ins, outs = c.outs;
        EXPECT_EQ(p->processor()->setBusArrangements(ins.data(), static_cast<int32>(ins.size()), outs.data(),
                                                     static_cast<int32>(outs.size())),
                  c.expected)
            << c.what;
        SpeakerArrangement in = 0, out = 0;
        ASSERT_EQ(p->processor()->getBusArrangement(kInput, 0, in), kResultTrue);
        ASSERT_EQ(p->processor()->getBusArrangement(kOutput, 0, out), kResultTrue);
        if (c.expected == kResultOk) {
            // Reading the first entry is fine only on this branch: the accepted cases have one bus
            // on each side, while a refused one has none.
            EXPECT_EQ(in, c.ins[0]) << c.what;
            EXPECT_EQ(out, c.outs[0]) << c.what;
        } else {
            EXPECT_EQ(in, SpeakerArr::kStereo) << c.what << ": a refusal keeps the arrangement";
            EXPECT_EQ(out, SpeakerArr::kStereo) << c.what;
        }
    }
}

// Stereo to stereo is accepted once the processor is initialized, so the refusal here can only
// come from the missing initialize call. The component is created straight from the module for
// that reason, without the fixture's makeProcessor.
TEST(Processor, BusArrangementsBeforeInitializeAreRefused) {
    std::string error;
    auto component = module().create<IComponent>(module().classes()[0].cid);
    ASSERT_TRUE(component);
    FUnknownPtr<IAudioProcessor> processor(component);
    ASSERT_TRUE(processor);
    SpeakerArrangement in = SpeakerArr::kStereo, out = SpeakerArr::kStereo;
    EXPECT_EQ(processor->setBusArrangements(&in, 1, &out, 1), kResultFalse);
}

TEST(Processor, Processes32And64BitSamplesOnly) {
    auto p = makeProcessor(0);
    EXPECT_EQ(p->processor()->canProcessSampleSize(kSample32), kResultTrue);
    EXPECT_EQ(p->processor()->canProcessSampleSize(kSample64), kResultTrue);
    EXPECT_EQ(p->processor()->canProcessSampleSize(2), kResultFalse);
    // A refused set-up must not block a later valid one, which the next line tries on the same
    // instance.
    EXPECT_EQ(p->setup(48000, 512, static_cast<SymbolicSampleSizes>(2)), kResultFalse);
    EXPECT_EQ(p->setup(48000, 512, kSample64), kResultOk);
}

// Pre-delay plus twice the reverb time, plus the path through the diffuser
// (2338 samples at 44.1 kHz) and the room's longest line, at the set-up's rate.
uint32 expectedTail(double rate, double preDelaySeconds, double reverbTime, int longestLine) {
    return static_cast<uint32>(std::ceil(rate * (preDelaySeconds + 2 * reverbTime)) +
                               std::ceil((2338.0 + longestLine) * rate / 44100.0));
}

// The tail follows the set-up's sample rate, which makes it visible from outside.
TEST(Processor, TailCoversPreDelayThePathThroughTheRoomAndTwiceTheReverbTime) {
    auto p = makeProcessor(0);
    const int largest = 14011;  // the default room, "Large Cathedral"
    struct Case {
        const char* what;
        double setUpRate;
        double rate;
    };
    const Case cases[] = {
        {"48 kHz", 48000, 48000},         {"rate 0 stands for 44100", 0, 44100},
        {"negative rate", -96000, 44100}, {"not a number", std::nan(""), 44100},
        {"infinite", INFINITY, 44100},    {"denormal", 5e-324, 44100},
        {"absurdly high", 1e12, 44100},   {"192 kHz", 192000, 192000},
    };
    EXPECT_EQ(p->processor()->getTailSamples(), expectedTail(44100, 0.025, 9.7, largest))
        << "before any set-up";
    for (const Case& c : cases) {
        ASSERT_EQ(p->setup(c.setUpRate, 512), kResultOk) << c.what;
        EXPECT_EQ(p->processor()->getTailSamples(), expectedTail(c.rate, 0.025, 9.7, largest)) << c.what;
    }

    // Out-of-range state values are clamped when loaded; the tail uses the clamped values.
    ASSERT_EQ(p->setup(48000, 512), kResultOk);
    auto values = firstTenDefaults();
    values[0] = 5000;
    values[3] = 0.01;
    values[6] = 0;  // "Small Closet": longest line 4817
    ASSERT_EQ(p->loadState(makeState(2, 10, values)), kResultOk);
    EXPECT_EQ(p->processor()->getTailSamples(), expectedTail(48000, 1.0, 0.1, 4817));
}

// Frozen, the sound lasts as long as the freeze: hosts are told the tail is
// infinite. A synced pre-delay counts in the tail at the host's last tempo.
TEST(Processor, AFrozenTailIsInfiniteAndASyncedOneFollowsTheTempo) {
    auto p = makeProcessor(48000, 512);
    const int largest = 14011;
    auto values = joined(firstTenDefaults(), laterDefaults());
    values[quorelle::solenne::kFreeze] = 1;
    ASSERT_EQ(p->loadState(makeState(2, 17, values)), kResultOk);
    EXPECT_EQ(p->processor()->getTailSamples(), kInfiniteTail);
    values[quorelle::solenne::kFreeze] = 0;
    values[quorelle::solenne::kPreDelaySync] = 10;  // a quarter note
    ASSERT_EQ(p->loadState(makeState(2, 17, values)), kResultOk);
    // (a sample either way for the rounding of the tail's sum)
    EXPECT_NEAR(p->processor()->getTailSamples(), expectedTail(48000, 0.5, 9.7, largest), 1) << "120 BPM";
    ProcessContext context{};
    context.state = ProcessContext::kTempoValid;
    context.tempo = 100.0;
    context.sampleRate = 48000;
    vsthost::ProcessBuffers buffers(2, 64);
    ProcessData& data = buffers.prepare(64);
    data.processContext = &context;
    ASSERT_EQ(p->process(data), kResultOk);
    EXPECT_NEAR(p->processor()->getTailSamples(), expectedTail(48000, 0.6, 9.7, largest), 1) << "100 BPM";
}

/// The reported pre-delay in use of a block's output changes, or -1 when it
/// is not there.
double reportedPreDelay(vsthost::ParameterChanges& out) {
    for (int32 q = 0; q < out.getParameterCount(); ++q) {
        IParamValueQueue* queue = out.getParameterData(q);
        if (queue->getParameterId() != quorelle::solenne::kPreDelayInUse || queue->getPointCount() != 1)
            continue;
        int32 offset = -1;
        ParamValue value = -1;
        queue->getPoint(0, offset, value);
        EXPECT_EQ(offset, 0);
        return value * 1000.0;
    }
    return -1.0;
}

// The pre-delay in use goes out with the first block after activation or a
// state load and whenever it changes; a synced one follows the tempo of the
// process context (120 BPM without one, or when the context has no tempo).
TEST(Processor, ReportsThePreDelayInUseWhenItChanges) {
    auto p = makeProcessor(48000, 256);
    ProcessContext withTempo{};
    withTempo.state = ProcessContext::kTempoValid;
    withTempo.tempo = 90.0;
    ProcessContext noTempo{};
    noTempo.tempo = 60.0;  // not valid
    const double eighth = quorelle::toNormalized(quorelle::solenne::getParamDescriptors()[16], 7);
    const struct {
        const char* what;
        std::vector<std::tuple<ParamID, int32, double>> points;
        ProcessContext* context;
        bool reactivate;
        double reported;  ///< ms; -1 for none
    } steps[] = {
        {"the first block", {}, nullptr, false, 25.0},
        {"nothing changed", {}, nullptr, false, -1.0},
        {"PreDelay moved", {{0, 0, 0.1}}, nullptr, false, 100.0},
        {"synced to 1/8 without a context", {{16, 0, eighth}}, nullptr, false, 250.0},
        {"a context without a tempo", {}, &noTempo, false, -1.0},
        {"90 BPM", {}, &withTempo, false, 1000.0 / 3.0},
        {"90 BPM again", {}, &withTempo, false, -1.0},
        {"PreDelay moved while synced", {{0, 0, 0.5}}, &withTempo, false, -1.0},
        {"after activation", {}, &withTempo, true, 1000.0 / 3.0},
        {"back to Off", {{16, 0, 0.0}}, &withTempo, false, 500.0},
    };
    vsthost::ProcessBuffers buffers(2, 256);
    for (const auto& step : steps) {
        if (step.reactivate) {
            ASSERT_EQ(p->setActive(false), kResultOk);
            ASSERT_EQ(p->setActive(true), kResultOk);
        }
        vsthost::ParameterChanges in, out;
        for (const auto& [id, offset, value] : step.points) in.add(id, offset, value);
        ProcessData& data = buffers.prepare(256, &in);
        data.outputParameterChanges = &out;
        data.processContext = step.context;
        ASSERT_EQ(p->process(data), kResultOk) << step.what;
        EXPECT_NEAR(reportedPreDelay(out), step.reported, 1e-6) << step.what;
    }
}

// The points hold normalized values as a host sends them, while expectedPlain is in the
// parameter's own unit. paramIndex picks one of the ten values in the saved state.
struct ChangeCase {
    const char* what;
    std::vector<std::tuple<ParamID, int32, double>> points;
    int paramIndex;
    double expectedPlain;
};

TEST(Processor, LastPointOfEachQueueBecomesThePlainValue) {
    const ChangeCase cases[] = {
        {"three points, last wins", {{5, 0, 0.2}, {5, 100, 0.4}, {5, 300, 0.9}}, 5, 90.0},
        {"offsets are ignored", {{5, 511, 0.1}}, 5, 10.0},
        {"log row", {{3, 0, 0.5}}, 3, std::sqrt(2.0)},
        {"stepped row rounds", {{6, 0, 0.5}}, 6, 5.0},
        {"below 0 clamps", {{0, 0, -3.0}}, 0, 0.0},
        {"above 1 clamps", {{8, 0, 7.0}}, 8, 18.0},
        {"unknown id changes nothing", {{14, 0, 0.0}, {99, 0, 0.0}, {0x7fff0001, 0, 1.0}}, 0, 25.0},
        {"a row after the first ten", {{12, 0, 0.75}}, 12, 150.0},
        // A program change applies the factory preset ("[FP] Wash" here) ...
        {"program change sets pre-delay", {{0x7fff0000, 0, 1.0}}, 0, 60.0},
        {"program change sets reverb time", {{0x7fff0000, 0, 1.0}}, 3, 8.0},
        {"program change sets room", {{0x7fff0000, 0, 1.0}}, 6, 9.0},
        {"first program", {{0x7fff0000, 0, 0.0}}, 3, 2.5},
        // ... before the block's other changes, whatever the queue order.
        {"later change wins over the preset", {{3, 0, 0.0}, {0x7fff0000, 0, 1.0}}, 3, 0.1},
        {"no preset for a value past the list", {{0x7fff0000, 0, 1.2}}, 3, 9.7},
    };
    for (const ChangeCase& c : cases) {
        auto p = makeProcessor();
        vsthost::ParameterChanges changes;
        for (const auto& [id, offset, value] : c.points) changes.add(id, offset, value);
        vsthost::ProcessBuffers buffers(2, 512);
        ASSERT_EQ(p->process(buffers.prepare(512, &changes)), kResultOk);
        const auto values = stateValues(p->saveState());
        EXPECT_NEAR(values[static_cast<size_t>(c.paramIndex)], c.expectedPlain, 1e-9) << c.what;
    }
}

// A host that never hears from the controller (no UI loop to carry its
// restart) learns a factory program's values from the processor: every
// value at the program's offset in the block's output changes, but for those
// the host sets in the same block. Blocks
// without a program change report nothing, and so does a value past the list.
TEST(Processor, AFactoryProgramIsReportedInTheOutputChangesAtItsOffset) {
    const std::vector<quorelle::FactoryPreset>& presets = quorelle::solenne::getFactoryPresetList();
    const quorelle::ParamDescriptor* rows = quorelle::solenne::getParamDescriptors();
    struct Case {
        const char* what;
        std::vector<std::tuple<ParamID, int32, double>> points;
        int32_t preset;  ///< -1 for no report
        int32 offset;
    };
    const Case cases[] = {
        {"Slap-Back at 17", {{0x7fff0000, 17, 9 / 13.0}}, 9, 17},
        {"the first preset at 0", {{0x7fff0000, 0, 0.0}}, 0, 0},
        {"the last point of the program's queue", {{0x7fff0000, 3, 0.0}, {0x7fff0000, 200, 1.0}}, 13, 200},
        {"with another change in the block", {{3, 0, 0.2}, {0x7fff0000, 64, 4 / 13.0}}, 4, 64},
        {"no program change", {{3, 0, 0.2}}, -1, 0},
        {"a value past the list", {{0x7fff0000, 5, 1.5}}, -1, 0},
    };
    for (const Case& c : cases) {
        auto p = makeProcessor();
        vsthost::ParameterChanges in, out;
        for (const auto& [id, offset, value] : c.points) in.add(id, offset, value);
        vsthost::ProcessBuffers buffers(2, 256);
        ProcessData& data = buffers.prepare(256, &in);
        data.outputParameterChanges = &out;
        ASSERT_EQ(p->process(data), kResultOk) << c.what;
        // The pre-delay in use is reported after every first block and
        // change; the program's report is every other queue.
        std::vector<IParamValueQueue*> queues;
        for (int32 q = 0; q < out.getParameterCount(); ++q)
            if (out.getParameterData(q)->getParameterId() != quorelle::solenne::kPreDelayInUse)
                queues.push_back(out.getParameterData(q));
        if (c.preset < 0) {
            EXPECT_TRUE(queues.empty()) << c.what;
            continue;
        }
        // Values the block's input also sets are the host's: not reported.
        std::vector<std::pair<int32_t, double>> settings;
        for (const auto& setting : presets[static_cast<size_t>(c.preset)].settings) {
            bool set = false;
            for (const auto& point : c.points)
                set = set || std::get<0>(point) == static_cast<ParamID>(setting.first);
            if (!set) settings.push_back(setting);
        }
        ASSERT_EQ(queues.size(), settings.size()) << c.what;
        for (size_t q = 0; q < queues.size(); ++q) {
            IParamValueQueue* queue = queues[q];
            const auto& [id, plain] = settings[q];
            ASSERT_EQ(queue->getParameterId(), static_cast<ParamID>(id)) << c.what;
            ASSERT_EQ(queue->getPointCount(), 1) << c.what;
            int32 offset = -1;
            ParamValue value = -1;
            queue->getPoint(0, offset, value);
            EXPECT_EQ(offset, c.offset) << c.what << ", id " << id;
            EXPECT_EQ(value, quorelle::toNormalized(rows[id], plain)) << c.what << ", id " << id;
        }
    }
    // Without output changes from the host the program still applies.
    auto p = makeProcessor();
    vsthost::ParameterChanges in;
    in.add(0x7fff0000, 0, 1.0);
    vsthost::ProcessBuffers buffers(2, 64);
    ASSERT_EQ(p->process(buffers.prepare(64, &in)), kResultOk);
    EXPECT_NEAR(stateValues(p->saveState())[3], 8.0, 1e-9);
}

TEST(Processor, EmptyQueuesAndMissingChangesLeaveValuesAlone) {
    auto p = makeProcessor();
    vsthost::ParameterChanges changes;
    int32 index = 0;
    // Such a queue has no last point to read, so the processor must look at the point count before
    // it fetches one. The second block then passes no change list at all.
    changes.addParameterData(3, index);  // a queue with no points
    vsthost::ProcessBuffers buffers(2, 64);
    ASSERT_EQ(p->process(buffers.prepare(64, &changes)), kResultOk);
    ASSERT_EQ(p->process(buffers.prepare(64, nullptr)), kResultOk);
    EXPECT_EQ(stateValues(p->saveState()), defaultValues());
}

// Calls that do not produce audio still take the parameter changes.
TEST(Processor, CallsWithoutAudioApplyParametersAndLeaveBuffersUntouched) {
    struct Case {
        const char* what;
        bool setUp;
        int numSamples;
        int numInputs;
        bool nullChannels;
    };
    // Each case lacks one thing that audio needs: a set-up, a positive sample count, buses, or
    // channel pointers. All must return kResultOk, since a host may make such a call just to
    // deliver parameters.
    const Case cases[] = {
        {"before the first set-up", false, 64, 1, false},     {"parameter-only call", true, 0, 1, false},
        {"negative sample count", true, -5, 1, false},        {"no buses", true, 64, 0, false},
        {"buses without channel buffers", true, 64, 1, true},
    };
    for (const Case& c : cases) {
        auto p = makeProcessor(0);
        ASSERT_EQ(p->setChannels(2), kResultOk);
        if (c.setUp) {
            ASSERT_EQ(p->setup(48000, 512), kResultOk);
        }
        ASSERT_EQ(p->setActive(true), kResultOk);
        vsthost::ProcessBuffers buffers(2, 64);
        // The input and output hold different non-zero values, so clearing the output, copying the
        // input through or running the reverb would each replace the 7.0 and be noticed.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 64; ++i) {
                buffers.input32(ch)[i] = 0.25f;
                buffers.output32(ch)[i] = 7.0f;
            }
        vsthost::ParameterChanges changes;
        changes.add(3, 0, 1.0);  // ReverbTime to 20 s
        ProcessData& data = buffers.prepare(64, &changes);
        // These fields are overwritten after prepare, which has filled the data in for an ordinary
        // block of 64 samples.
        data.numSamples = c.numSamples;
        data.numInputs = c.numInputs;
        data.numOutputs = c.numInputs;
        if (c.nullChannels) {
            buffers.inputBus().channelBuffers32 = nullptr;
            buffers.outputBus().channelBuffers32 = nullptr;
        }
        EXPECT_EQ(p->process(data), kResultOk) << c.what;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 64; ++i) ASSERT_EQ(buffers.output32(ch)[i], 7.0f) << c.what;
        // Normalized 1.0 must land exactly on the upper end of the range, so no tolerance is
        // given.
        EXPECT_EQ(stateValues(p->saveState())[3], 20.0) << c.what;
    }
}

// Hosts skip or cheapen what follows a plug-in whose outputs are marked
// silent: a channel is marked exactly when its block is all zeros, and a call
// that produces no audio marks nothing.
TEST(Processor, OutputsAreMarkedSilentExactlyWhenTheirBlockIsZero) {
    struct Case {
        const char* what;
        int channels;
        SymbolicSampleSizes size;
    };
    const Case cases[] = {
        {"stereo, 32-bit", 2, kSample32},
        {"stereo, 64-bit", 2, kSample64},
        {"mono, 32-bit", 1, kSample32},
    };
    for (const Case& c : cases) {
        auto p = makeProcessor(48000.0, 2048, c.channels, c.size);
        vsthost::ProcessBuffers buffers(c.channels, 2048, c.size);
        // Runs one block and returns the silence flags the processor left. The reverb's memory
        // carries over from call to call, so the order of the runs below is part of the test:
        // silence, noise, tail, an empty call, then a long silence.
        auto run = [&](int n, bool withNoise) {
            buffers.clear();
            if (withNoise) {
                const auto x = noise(static_cast<size_t>(n), 3);
                for (int ch = 0; ch < c.channels; ++ch)
                    for (int i = 0; i < n; ++i) {
                        if (c.size == kSample32)
                            buffers.input32(ch)[i] = x[static_cast<size_t>(i)];
                        else
                            buffers.input64(ch)[i] = x[static_cast<size_t>(i)];
                    }
            }
            ProcessData& data = buffers.prepare(n);
            // All bits are set beforehand, so flags that the processor leaves unwritten show up as
            // wrong marks. The empty call, too, has to clear them.
            buffers.outputBus().silenceFlags = 0xff;
            // EXPECT is required here: a fatal ASSERT works only in functions that return void,
            // and this lambda returns the flags.
            EXPECT_EQ(p->process(data), kResultOk);
            return buffers.outputBus().silenceFlags;
        };
        // One bit for each channel, bit 0 for the first: binary 11 for stereo and 1 for mono.
        const uint64 all = c.channels == 2 ? 3u : 1u;
        EXPECT_EQ(run(2048, false), all) << c.what << ": a fresh reverb on silence gives zeros";
        EXPECT_EQ(run(2048, true), 0u) << c.what << ": noise";
        EXPECT_EQ(run(2048, false), 0u) << c.what << ": the tail after the noise";
        EXPECT_EQ(run(0, false), 0u) << c.what << ": no samples, nothing marked";
        // A minute on, the tail has died away (ReverbTime 9.7 s) and the
        // reverb sleeps: zeros, marked silent.
        for (int blocks = 0; blocks < 60 * 48000 / 2048; ++blocks) run(2048, false);
        EXPECT_EQ(run(2048, false), all) << c.what << ": asleep";
        // The buffers still hold the output of the last run, the one that was marked silent, so
        // this checks that the mark tells the truth sample by sample.
        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < 2048; ++i) {
                const double y = c.size == kSample32 ? buffers.output32(ch)[i] : buffers.output64(ch)[i];
                ASSERT_EQ(y, 0.0) << c.what << ", channel " << ch << ", frame " << i;
            }
    }
}

// Input the host marks silent is read as zeros without touching its buffers:
// whatever they hold (here not even numbers), the output is that of real zeros,
// in place or not, and the buffers keep what they held.
TEST(Processor, InputMarkedSilentIsReadAsZerosWithoutTouchingIt) {
    // Not-a-number spreads through arithmetic, so even one sample read from a marked channel would
    // show in the output.
    const float nan = std::nanf("");
    const auto x = noise(512, 7);
    struct Case {
        const char* what;
        uint64 inputFlags;  ///< channels marked silent
        bool inPlace;
    };
    const Case cases[] = {
        {"both channels", 3, false},
        {"the left only", 1, false},
        {"the right only", 2, false},
        {"both, in place", 3, true},
    };
    // Two equal instances run side by side: one gets the marked buffers filled with not-a-number,
    // the other real zeros and no marks. Four blocks are run so that anything which entered the
    // reverb's memory can also surface later.
    for (const Case& c : cases) {
        auto marked = makeProcessor(48000.0, 512);
        auto zeros = makeProcessor(48000.0, 512);
        vsthost::ProcessBuffers a(2, 512), b(2, 512);
        // Only the marked side runs in place; the reference always has separate buffers.
        a.setInPlace(c.inPlace);
        for (int block = 0; block < 4; ++block) {
            // The input is written anew for each block, because in place the previous output has
            // overwritten it.
            for (int ch = 0; ch < 2; ++ch) {
                // Bit ch of the flags stands for channel ch: flags 2 give 0 for the left and 1 for
                // the right.
                const bool silent = (c.inputFlags >> ch) & 1u;
                for (int i = 0; i < 512; ++i) {
                    a.input32(ch)[i] = silent ? nan : x[static_cast<size_t>(i)];
                    b.input32(ch)[i] = silent ? 0.0f : x[static_cast<size_t>(i)];
                }
            }
            ProcessData& data = a.prepare(512);
            a.inputBus().silenceFlags = c.inputFlags;
            ASSERT_EQ(marked->process(data), kResultOk);
            ASSERT_EQ(zeros->process(b.prepare(512)), kResultOk);
            for (int ch = 0; ch < 2; ++ch) {
                const std::vector<float> got(a.output32(ch), a.output32(ch) + 512);
                const std::vector<float> want(b.output32(ch), b.output32(ch) + 512);
                EXPECT_TRUE(sameSamples(got, want)) << c.what << ", block " << block << ", channel " << ch;
                // In place the input memory is also the output and rightly holds new samples, so
                // the check applies to separate buffers only.
                if (!c.inPlace && ((c.inputFlags >> ch) & 1u)) {
                    EXPECT_TRUE(std::isnan(a.input32(ch)[511])) << c.what << ": the input buffer was written";
                }
            }
        }
    }
}

// In mono the engine gets channel 0 for both sides and writes both outputs to
// channel 0, where the right channel's value remains: that is the right channel
// of a stereo run with the same signal on both inputs.
TEST(Processor, MonoRunsTheSignalOnBothSidesAndKeepsTheRightOutput) {
    const auto x = noise(4000, 1);
    auto mono = makeProcessor(48000, 512, 1);
    auto stereo = makeProcessor(48000, 512, 2);
    const Signal monoOut = render32(*mono, {x, x}, 512, 1);
    const Signal stereoOut = render32(*stereo, {x, x}, 512, 2);
    // The mono result sits in the left slot of its Signal, as channel 0 is the only one, and is
    // compared with the stereo run's right side.
    EXPECT_TRUE(sameSamples(monoOut.l, stereoOut.r));
}

TEST(Processor, SixtyFourBitPathMatchesThe32BitPathOnFloatExactInput) {
    for (int block : {512, 4096}) {  // 4096: more than the set-up announced
        SCOPED_TRACE(testing::Message() << "blocks of " << block);
        // Every float has an exact double equivalent, so both paths start from identical numbers
        // and can be asked for identical results.
        const Signal in{noise(9000, 2), noise(9000, 3)};
        auto p32 = makeProcessor(44100, 512, 2, kSample32);
        auto p64 = makeProcessor(44100, 512, 2, kSample64);
        const Signal a = render32(*p32, in, block);
        const Signal b = render64(*p64, in, block);
        EXPECT_TRUE(sameSamples(a.l, b.l));
        EXPECT_TRUE(sameSamples(a.r, b.r));
    }
}

// A mono bus keeps the same engine channel whatever the sample size, so a track
// sounds the same when the host switches to 64-bit processing.
TEST(Processor, MonoSoundsTheSameInBothSampleSizes) {
    const auto x = noise(9000, 2);
    for (double program : {0.0, 2 / 13.0, 9 / 13.0, 1.0}) {
        auto single = makeProcessor(44100, 512, 1, kSample32);
        auto dual = makeProcessor(44100, 512, 1, kSample64);
        for (auto* p : {single.get(), dual.get()}) {
            vsthost::ParameterChanges changes;
            changes.add(0x7fff0000, 0, program);
            // Id 9 runs from -18 to 18, so 0.6 gives 3.6, and it overrides the program's own
            // value. The unequal levels matter: if one sample size kept the left engine channel
            // and the other the right, equal levels could hide it.
            changes.add(9, 0, 0.6);  // the right output level differs from the left
            // A call with zero samples delivers the changes without running audio, so both
            // instances start their render from the same point. The buffers must match the sample
            // size the instance was set up with.
            vsthost::ProcessBuffers flush(1, 1, p == single.get() ? kSample32 : kSample64);
            ASSERT_EQ(p->process(flush.prepare(0, &changes)), kResultOk);
        }
        const Signal out32 = render32(*single, {x, x}, 512, 1);
        const Signal out64 = render64(*dual, {x, x}, 512, 1);
        EXPECT_TRUE(sameSamples(out32.l, out64.l)) << "program " << program * 13;
    }
}

// A mono bus keeps the engine's right channel: the stereo width of the wet
// sound means nothing there, and any Width sounds as 100 %, in both sample sizes.
TEST(Processor, InMonoWidthHasNoEffect) {
    const auto x = noise(9000, 3);
    for (const auto size : {kSample32, kSample64}) {
        Signal outs[2];
        for (int k = 0; k < 2; ++k) {
            auto p = makeProcessor(48000, 512, 1, size);
            vsthost::ParameterChanges changes;
            changes.add(12, 0, k == 0 ? 0.5 : 1.0);  // Width 100 % and 200 %
            vsthost::ProcessBuffers flush(1, 1, size);
            ASSERT_EQ(p->process(flush.prepare(0, &changes)), kResultOk);
            outs[k] = size == kSample32 ? render32(*p, {x, x}, 512, 1) : render64(*p, {x, x}, 512, 1);
        }
        EXPECT_TRUE(sameSamples(outs[0].l, outs[1].l)) << (size == kSample32 ? "32-bit" : "64-bit");
    }
}

TEST(Processor, InPlaceBuffersGiveTheSameOutput) {
    const Signal in{noise(3000, 4), noise(3000, 5)};
    auto a = makeProcessor();
    auto b = makeProcessor();
    const Signal separate = render32(*a, in, 256);
    // The last argument makes input and output share memory. Processing that wrote an output
    // sample before reading the input it replaces would differ from the separate run.
    const Signal inPlace = render32(*b, in, 256, 2, true);
    EXPECT_TRUE(sameSamples(separate.l, inPlace.l));
    EXPECT_TRUE(sameSamples(separate.r, inPlace.r));
}

// Smoothing depends only on the number of blocks, so two instances that ran the
// same number of blocks and were cleared must agree exactly afterwards.
TEST(Processor, ActivationClearsTheReverbMemoryAndDeactivationDoesNot) {
    const Signal loud{noise(512 * 20, 6, 1.0f), noise(512 * 20, 7, 1.0f)};
    // Silence of the same length as the loud signal: the reference runs 20 blocks of 512 before
    // the probe, just like the instances it is compared with.
    const Signal quiet{std::vector<float>(loud.l.size()), std::vector<float>(loud.l.size())};
    const Signal probe{noise(512 * 8, 8), noise(512 * 8, 9)};

    auto reference = makeProcessor();
    render32(*reference, quiet, 512);
    const Signal expected = render32(*reference, probe, 512);

    // A second cycle on an already cleared reverb must change nothing, so one and two activations
    // share the same expected output.
    for (int activations : {1, 2}) {
        auto p = makeProcessor();
        render32(*p, loud, 512);
        for (int k = 0; k < activations; ++k) {
            ASSERT_EQ(p->setActive(false), kResultOk);
            ASSERT_EQ(p->setActive(true), kResultOk);
        }
        const Signal got = render32(*p, probe, 512);
        EXPECT_TRUE(sameSamples(got.l, expected.l)) << activations << " activation(s)";
        EXPECT_TRUE(sameSamples(got.r, expected.r)) << activations << " activation(s)";
    }

    // The counterpart without reactivation: the loud signal's tail must still be there and mix
    // with the probe, so this output has to differ from the reference.
    auto kept = makeProcessor();
    render32(*kept, loud, 512);
    ASSERT_EQ(kept->setActive(false), kResultOk);
    const Signal got = render32(*kept, probe, 512);
    EXPECT_FALSE(sameSamples(got.l, expected.l)) << "deactivation alone must keep the tail";
}

}  // namespace

namespace {

// A project opened and rendered at once: no glide from built-in values, so the
// block size makes no difference from the first sample on.
TEST(Processor, AFreshProjectSoundsTheSameInSmallAndLargeBlocks) {
    // 24576 frames make 768 blocks of 32 but only 3 of 8192. Smoothing advances once per block, so
    // a glide from the defaults to the loaded values would take a different course in the two
    // runs.
    const Signal in{noise(3 * 8192, 21), noise(3 * 8192, 22)};
    const auto project = makeState(2, 10, {40, 55, 6000, 1.2, 30, 40, 5, 3, -4, 2});
    Signal outs[2];
    const int blocks[2] = {32, 8192};
    for (int k = 0; k < 2; ++k) {
        auto p = makeProcessor(48000.0, blocks[k]);
        // The load comes before the first process call, so the first block must start at the
        // project's values.
        ASSERT_EQ(p->loadState(project), kResultOk);
        outs[k] = render32(*p, in, blocks[k]);
    }
    EXPECT_TRUE(sameSamples(outs[0].l, outs[1].l));
    EXPECT_TRUE(sameSamples(outs[0].r, outs[1].r));
}

}  // namespace
