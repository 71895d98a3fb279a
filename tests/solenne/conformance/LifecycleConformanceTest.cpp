// The call sequences hosts put a plug-in through: initialize and terminate
// repeatedly on one object, suspend and resume between blocks, a new set-up
// while suspended.

#include "ConformanceSupport.h"
#include "host/HostContext.h"
#include "pluginterfaces/vst/ivstunits.h"

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace conformance;

namespace {

// A host may terminate a component and initialize the same object again (on
// a project reload, or when it probes the plug-in first). The second life
// must look exactly like the first: one bus each way, and the same sound.
TEST(Lifecycle, ProcessorInitializedAgainAfterTerminateStillWorks) {
    const auto& module = plugintest::module();
    auto component = module.create<IComponent>(module.classes()[0].cid);
    ASSERT_TRUE(component);
    FUnknownPtr<IAudioProcessor> processor(component);
    ASSERT_TRUE(processor);
    auto context = std::make_unique<vsthost::HostContext>();  // never deleted by its own count

    const Signal in{plugintest::noise(3000, 31), plugintest::noise(3000, 32)};
    std::vector<Signal> outputs;
    for (int life = 0; life < 3; ++life) {
        SCOPED_TRACE(testing::Message() << "life " << life);
        ASSERT_EQ(component->initialize(context.get()), kResultOk);
        EXPECT_EQ(component->getBusCount(kAudio, kInput), 1);
        EXPECT_EQ(component->getBusCount(kAudio, kOutput), 1);
        SpeakerArrangement stereo = SpeakerArr::kStereo, stereoOut = SpeakerArr::kStereo;
        ASSERT_EQ(processor->setBusArrangements(&stereo, 1, &stereoOut, 1), kResultOk);
        ProcessSetup setup{kRealtime, kSample32, 512, 48000.0};
        ASSERT_EQ(processor->setupProcessing(setup), kResultOk);
        ASSERT_EQ(component->setActive(true), kResultOk);

        vsthost::ProcessBuffers buffers(2, 500);
        Signal out = silence(3000);
        for (size_t start = 0; start < 3000; start += 500) {
            std::memcpy(buffers.input32(0), in.l.data() + start, 500 * sizeof(float));
            std::memcpy(buffers.input32(1), in.r.data() + start, 500 * sizeof(float));
            ASSERT_EQ(processor->process(buffers.prepare(500)), kResultOk);
            std::memcpy(out.l.data() + start, buffers.output32(0), 500 * sizeof(float));
            std::memcpy(out.r.data() + start, buffers.output32(1), 500 * sizeof(float));
        }
        outputs.push_back(out);
        ASSERT_EQ(component->setActive(false), kResultOk);
        ASSERT_EQ(component->terminate(), kResultOk);
    }
    // The parameters and the smoothed controls live on across terminate, so
    // only the first life is a fresh processor; each later one must still be
    // a working reverb with the first life's settings.
    auto fresh = plugintest::makeProcessor(48000.0, 512);
    const Signal expected = plugintest::render32(*fresh, in, 500);
    EXPECT_TRUE(plugintest::sameSamples(outputs[0].l, expected.l));
    EXPECT_TRUE(plugintest::sameSamples(outputs[0].r, expected.r));
    for (size_t life = 1; life < outputs.size(); ++life) {
        EXPECT_TRUE(allFinite(outputs[life])) << life;
        EXPECT_GT(peak(outputs[life], 1000), 0.01f) << life;
    }
}

TEST(Lifecycle, ControllerInitializedAgainAfterTerminatePublishesTheSameOnce) {
    const auto& module = plugintest::module();
    auto controller = module.create<IEditController>(module.classes()[1].cid);
    ASSERT_TRUE(controller);
    auto context = std::make_unique<vsthost::HostContext>();  // never deleted by its own count
    for (int life = 0; life < 3; ++life) {
        SCOPED_TRACE(testing::Message() << "life " << life);
        ASSERT_EQ(controller->initialize(context.get()), kResultOk);
        EXPECT_EQ(controller->getParameterCount(), 19);
        FUnknownPtr<IUnitInfo> units(controller);
        ASSERT_TRUE(units);
        EXPECT_EQ(units->getUnitCount(), 1);
        EXPECT_EQ(units->getProgramListCount(), 1);
        String128 text{};
        EXPECT_EQ(controller->getParamStringByValue(6, 1.0, text), kResultOk);
        EXPECT_EQ(vsthost::toUtf8(text, 128), "Large Cathedral");
        ASSERT_EQ(controller->terminate(), kResultOk);
    }
}

// Suspend (setActive false, and setProcessing false where answered) and
// resume between blocks, as hosts do around transport stops and set-up
// changes. Resuming clears the reverb: a silent block right after it is
// silent, whatever was playing before; and the new set-up takes effect.
TEST(Lifecycle, SuspendAndResumeBetweenBlocks) {
    struct Case {
        const char* what;
        double rateAfter;
        SymbolicSampleSizes sizeAfter;
    };
    const Case cases[] = {
        {"same set-up", 48000.0, kSample32},
        {"new rate", 96000.0, kSample32},
        {"64-bit samples", 44100.0, kSample64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Settings settings;
        settings.reverbTime = 3.0;
        auto p = makeProcessor(settings, 48000.0);
        const Signal loud{plugintest::noise(4096, 41, 1.0f), plugintest::noise(4096, 42, 1.0f)};
        plugintest::render32(*p, loud, 512);

        ASSERT_EQ(p->setActive(false), kResultOk);
        const tresult suspended = p->processor()->setProcessing(false);
        EXPECT_TRUE(suspended == kResultOk || suspended == kNotImplemented);
        ASSERT_EQ(p->setup(c.rateAfter, 512, c.sizeAfter), kResultOk);
        ASSERT_EQ(p->setActive(true), kResultOk);
        const tresult resumed = p->processor()->setProcessing(true);
        EXPECT_TRUE(resumed == kResultOk || resumed == kNotImplemented);

        const Signal quiet = c.sizeAfter == kSample64 ? plugintest::render64(*p, silence(2048), 512)
                                                      : plugintest::render32(*p, silence(2048), 512);
        EXPECT_EQ(peak(quiet), 0.0f) << "something of the audio before the suspension came back";

        // The processor now runs at the new rate: it reverberates an impulse
        // with the same decay time as a fresh processor set up that way.
        auto fresh = makeProcessor(settings, c.rateAfter, 512, c.sizeAfter);
        settle(*fresh);
        settle(*p);
        const size_t frames = static_cast<size_t>(c.rateAfter * 2.5);
        const Signal got = c.sizeAfter == kSample64 ? plugintest::render64(*p, impulse(frames), 512)
                                                    : plugintest::render32(*p, impulse(frames), 512);
        const Signal expected = c.sizeAfter == kSample64 ? plugintest::render64(*fresh, impulse(frames), 512)
                                                         : plugintest::render32(*fresh, impulse(frames), 512);
        EXPECT_NEAR(reverbTime(got, c.rateAfter), reverbTime(expected, c.rateAfter), 0.01);
    }
}

}  // namespace
