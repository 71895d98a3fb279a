// Bus negotiation and activation as hosts do them: what the processor reports
// after each proposal, and that the negotiated layout is the one processed.

#include <algorithm>

#include "ConformanceSupport.h"
#include "pluginterfaces/vst/vstspeaker.h"

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace conformance;

namespace {

// A host proposes layouts one after the other; the processor reports the last
// one it accepted, in getBusArrangement and in the bus info, and a refusal
// leaves that one in place (not the initial stereo).
TEST(Buses, TheLastAcceptedArrangementIsReportedAndARefusalKeepsIt) {
    struct Step {
        const char* what;
        SpeakerArrangement in, out;
        tresult expected;
        SpeakerArrangement reported;
    };
    const Step steps[] = {
        {"mono accepted", SpeakerArr::kMono, SpeakerArr::kMono, kResultOk, SpeakerArr::kMono},
        {"5.1 refused", SpeakerArr::k51, SpeakerArr::k51, kResultFalse, SpeakerArr::kMono},
        {"mono to stereo refused", SpeakerArr::kMono, SpeakerArr::kStereo, kResultFalse, SpeakerArr::kMono},
        {"stereo accepted", SpeakerArr::kStereo, SpeakerArr::kStereo, kResultOk, SpeakerArr::kStereo},
        {"stereo to mono refused", SpeakerArr::kStereo, SpeakerArr::kMono, kResultFalse, SpeakerArr::kStereo},
        {"mono again", SpeakerArr::kMono, SpeakerArr::kMono, kResultOk, SpeakerArr::kMono},
    };
    auto p = plugintest::makeProcessor(0);
    ASSERT_TRUE(p);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        SpeakerArrangement in = step.in, out = step.out;
        EXPECT_EQ(p->processor()->setBusArrangements(&in, 1, &out, 1), step.expected);
        for (BusDirection dir : {kInput, kOutput}) {
            SpeakerArrangement reported = 0;
            ASSERT_EQ(p->processor()->getBusArrangement(dir, 0, reported), kResultTrue);
            EXPECT_EQ(reported, step.reported);
            BusInfo info{};
            ASSERT_EQ(p->component()->getBusInfo(kAudio, dir, 0, info), kResultTrue);
            EXPECT_EQ(info.channelCount, SpeakerArr::getChannelCount(step.reported));
        }
    }
    SpeakerArrangement unused = 0;
    EXPECT_NE(p->processor()->getBusArrangement(kInput, 1, unused), kResultTrue) << "there is no second bus";
    EXPECT_NE(p->processor()->getBusArrangement(kOutput, -1, unused), kResultTrue);

    // The negotiated mono layout is what the processor then runs.
    ASSERT_EQ(p->setup(48000.0, 512), kResultOk);
    ASSERT_EQ(p->setActive(true), kResultOk);
    const Signal out = plugintest::render32(*p, {plugintest::noise(2048, 71), {}}, 512, 1);
    EXPECT_TRUE(std::all_of(out.l.begin(), out.l.end(), [](float x) { return std::isfinite(x); }));
    EXPECT_GT(peak({out.l, out.l}), 0.0f);
}

// Hosts switch buses on and off around activation; the processor answers for
// the buses it has and refuses the ones it has not, and processes as before.
TEST(Buses, ActivatingAndDeactivatingTheBusesIsAccepted) {
    auto p = plugintest::makeProcessor(0);
    IComponent* c = p->component();
    for (TBool state : {0, 1}) {
        EXPECT_EQ(c->activateBus(kAudio, kInput, 0, state), kResultTrue);
        EXPECT_EQ(c->activateBus(kAudio, kOutput, 0, state), kResultTrue);
    }
    struct Missing {
        MediaType type;
        BusDirection dir;
        int32 index;
    };
    for (const Missing& m : {Missing{kAudio, kInput, 1}, Missing{kAudio, kOutput, -1},
                             Missing{kEvent, kInput, 0}, Missing{kEvent, kOutput, 0}})
        EXPECT_NE(c->activateBus(m.type, m.dir, m.index, 1), kResultTrue)
            << m.type << " " << m.dir << " " << m.index;

    ASSERT_EQ(p->setChannels(2), kResultOk);
    ASSERT_EQ(p->setup(48000.0, 512), kResultOk);
    ASSERT_EQ(p->setActive(true), kResultOk);
    auto reference = plugintest::makeProcessor(48000.0, 512);
    const Signal in{plugintest::noise(3000, 72), plugintest::noise(3000, 73)};
    const Signal got = plugintest::render32(*p, in, 512);
    const Signal expected = plugintest::render32(*reference, in, 512);
    EXPECT_TRUE(plugintest::sameSamples(got.l, expected.l));
    EXPECT_TRUE(plugintest::sameSamples(got.r, expected.r));
}

}  // namespace
