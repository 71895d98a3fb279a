// The host library the tool is built on, driving the bundle as a DAW does:
// every block carries the transport, and what the processor reports in its
// output changes reaches the controller at the host's next idle, on its UI
// thread, outside the processor's call.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/Module.h"
#include "host/ParameterRouter.h"
#include "host/PluginInstance.h"
#include "host/ProcessBuffers.h"
#include "params/ParamRegistry.h"
#include "params/SolenneParams.h"
#include "support/AllocationCounter.h"
#include "support/TestBundle.h"

using namespace Steinberg;
using namespace Steinberg::Vst;
namespace params = quorelle::solenne;

namespace {

const vsthost::Module& bundle() { return testsupport::testBundle(); }

// Processor and controller as a DAW holds them: the controller synced with
// the processor's state, the router following it and hearing the processor.
struct Session {
    vsthost::ParameterRouter daw;
    std::unique_ptr<vsthost::ControllerInstance> controller;
    std::unique_ptr<vsthost::ProcessorInstance> processor;
    vsthost::ProcessBuffers buffers{2, 256};

    explicit Session(double rate = 48000.0) {
        std::string error;
        controller = vsthost::ControllerInstance::create(bundle(), &daw, error);
        processor = vsthost::ProcessorInstance::create(bundle(), error);
        if (!controller || !processor) {
            ADD_FAILURE() << error;
            return;
        }
        controller->loadComponentState(processor->saveState());
        daw.follow(controller->controller());
        processor->setOutputListener(&daw);
        EXPECT_EQ(processor->setChannels(2), kResultOk);
        EXPECT_EQ(processor->setup(rate, 256), kResultOk);
        EXPECT_EQ(processor->setActive(true), kResultOk);
    }
    ~Session() {
        if (processor) processor->setOutputListener(nullptr);
        daw.follow(nullptr);
        processor.reset();
        controller.reset();
    }
    /// One block of `frames`, with what the host owes the processor.
    void block(int frames = 256) {
        EXPECT_EQ(processor->process(buffers.prepare(frames, &daw.pending())), kResultOk);
        daw.clearPending();
    }
    double controllerValue(ParamID id) const { return controller->controller()->getParamNormalized(id); }
    double row(ParamID id, double plain) const {
        return quorelle::toNormalized(params::getParamDescriptors()[id], plain);
    }
};

TEST(HostLibrary, EveryBlockCarriesTheRateThePositionAndTheTempoWhenThereIsOne) {
    Session s(44100.0);
    const ProcessContext& context = s.processor->lastContext();
    struct Step {
        double tempo;  ///< set before the block; 0: the session has none
        int frames;
        TSamples position;  ///< the block's first sample
    };
    const Step steps[] = {{0.0, 256, 0}, {0.0, 100, 256}, {0.0, 0, 356}, {90.0, 256, 356}, {0.0, 1, 612}};
    for (const Step& step : steps) {
        s.processor->setTempo(step.tempo);
        s.block(step.frames);
        EXPECT_EQ(context.sampleRate, 44100.0);
        EXPECT_EQ(context.projectTimeSamples, step.position) << "at " << step.position;
        EXPECT_TRUE(context.state & ProcessContext::kPlaying);
        EXPECT_EQ((context.state & ProcessContext::kTempoValid) != 0, step.tempo > 0.0) << step.tempo;
        if (step.tempo > 0.0) {
            EXPECT_EQ(context.tempo, step.tempo);
        }
    }
    // A new activation starts the transport again.
    ASSERT_EQ(s.processor->setActive(false), kResultOk);
    ASSERT_EQ(s.processor->setActive(true), kResultOk);
    s.block();
    EXPECT_EQ(context.projectTimeSamples, 0);
}

// The pre-delay the plug-in uses is a read-only value it reports after a
// block; the controller holds it once the host has idled, and not before:
// nothing is set on the controller from inside the processor's call.
TEST(HostLibrary, TheReportedPreDelayReachesTheControllerAtTheNextIdle) {
    struct Case {
        double tempo;  ///< 0: the session has none (the plug-in assumes 120)
        int sync;      ///< PreDelay Sync's entry: 0 Off, 7 "1/8", 12 "1/2"
        double preDelayMs;
        double inUseMs;
    };
    const Case cases[] = {
        {90.0, 7, 25.0, 1000.0 / 3.0}, {0.0, 7, 25.0, 250.0}, {0.0, 0, 40.0, 40.0}, {30.0, 12, 25.0, 1000.0}};
    const double oneSample = 1.0 / 48000.0;  // 1/48 ms on a 0..1000 ms scale
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.tempo << " BPM, entry " << c.sync << ", " << c.preDelayMs << " ms");
        Session s;
        const double before = s.controllerValue(params::kPreDelayInUse);
        s.processor->setTempo(c.tempo);
        s.daw.hostSets(params::kPreDelaySync, c.sync / 12.0);
        s.daw.hostSets(params::kPreDelay, s.row(params::kPreDelay, c.preDelayMs));
        s.daw.idle();
        s.block();
        EXPECT_EQ(s.controllerValue(params::kPreDelayInUse), before) << "set before the host's idle";
        s.daw.idle();
        const double expected = quorelle::toNormalized(params::getPreDelayInUseDescriptor(), c.inUseMs);
        EXPECT_NEAR(s.controllerValue(params::kPreDelayInUse), expected, oneSample);
        EXPECT_EQ(s.daw.known(params::kPreDelayInUse), s.controllerValue(params::kPreDelayInUse));
        EXPECT_TRUE(s.daw.pending().empty()) << "a reported value is never sent back to the processor";
    }
}

// A preset chosen and a value set in the same block: the processor applies
// the preset, reports its values, then applies the value. The report of that
// one parameter is the older value and must not undo the host's on the
// controller; the rest of the report does arrive.
TEST(HostLibrary, AReportThatTheSameBlocksInputOverridesIsNotForwarded) {
    Session s;
    const double warmHall = 3 / 13.0, edited = s.row(params::kReverbTime, 2.5);
    s.daw.hostSets(2147418112u, warmHall);
    s.daw.hostSets(params::kReverbTime, edited);
    s.daw.idle();
    s.block();
    s.daw.idle();
    s.block();
    s.daw.idle();
    EXPECT_EQ(s.controllerValue(params::kReverbTime), edited);
    EXPECT_EQ(s.daw.known(params::kReverbTime), edited);
    EXPECT_NEAR(s.daw.known(params::kBrightness), s.row(params::kBrightness, 5000.0), 1e-12);
    EXPECT_EQ(s.controller->valueText(params::kReverbTime, s.controllerValue(params::kReverbTime)), "2.50 s");
}

// The output changes and their way to the router are the audio thread's:
// reserved at set-up, they allocate nothing, even in blocks where the
// processor reports a whole preset.
TEST(HostLibrary, ProcessingWithOutputChangesAndAListenerDoesNotAllocate) {
    Session s;
    s.processor->setTempo(90.0);
    vsthost::ParameterChanges presets[2];
    for (int k = 0; k < 2; ++k) {
        presets[k].add(2147418112u, 0, k ? 9 / 13.0 : 2 / 13.0);
        presets[k].add(params::kPreDelaySync, 0, k ? 7 / 12.0 : 10 / 12.0);
    }
    s.processor->process(s.buffers.prepare(256, &presets[0]));  // any first-use cost before counting
    std::size_t allocations = 0;
    {
        alloccount::Scope scope;
        for (int i = 0; i < 8; ++i) s.processor->process(s.buffers.prepare(i % 3 ? 256 : 1, &presets[i % 2]));
        allocations = scope.count();
    }
    EXPECT_EQ(allocations, 0u);
    EXPECT_GT(s.processor->outputChanges().getParameterCount(), 1) << "the preset's values were reported";
    s.daw.idle();
    EXPECT_EQ(s.daw.droppedReports(), 0u);
    EXPECT_NEAR(s.controllerValue(params::kPreDelayInUse), 1.0 / 3.0, 1.0 / 48000.0);
}

}  // namespace
