// A project saved by one pair of instances and opened into a fresh pair, in
// the order hosts restore projects: the processor's state before its set-up,
// the same bytes to the controller, then the controller's own state.

#include "ConformanceSupport.h"

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace conformance;

namespace {

TEST(State, AProjectReopenedInHostOrderSoundsAndShowsTheSame) {
    // The session: a preset picked in the controller, edits on top, all of it
    // reaching the processor as host parameter changes while it plays.
    vsthost::RecordingComponentHandler host;
    auto controller = makeController(host);
    auto processor = plugintest::makeProcessor(48000.0, 512);
    const ParamID programId = static_cast<ParamID>(controller->programChangeId());
    IEditController* c = controller->controller();
    ASSERT_EQ(c->setParamNormalized(programId, 4 / 13.0), kResultOk);
    for (const auto& [id, value] : std::vector<std::pair<ParamID, double>>{{0, 0.12}, {5, 0.85}, {9, 0.3}}) {
        host.beginEdit(id);
        c->setParamNormalized(id, value);
        host.performEdit(id, value);
        host.endEdit(id);
    }
    vsthost::ParameterChanges changes;
    for (const vsthost::HostCall& call : host.calls())
        if (call.kind == vsthost::HostCall::kPerformEdit) changes.add(call.id, 0, call.value);
    vsthost::ProcessBuffers buffers(2, 512);
    ASSERT_EQ(processor->process(buffers.prepare(512, &changes)), kResultOk);
    plugintest::render32(*processor, {plugintest::noise(8192, 81), plugintest::noise(8192, 82)}, 512);

    const std::vector<uint8_t> processorState = processor->saveState();
    const std::vector<uint8_t> controllerState = controller->saveState();

    // Reopened: a new processor gets its state before any set-up.
    std::string error;
    auto reopened = vsthost::ProcessorInstance::create(plugintest::module(), error);
    ASSERT_TRUE(reopened) << error;
    ASSERT_EQ(reopened->loadState(processorState), kResultOk);
    ASSERT_EQ(reopened->setChannels(2), kResultOk);
    ASSERT_EQ(reopened->setup(48000.0, 512), kResultOk);
    ASSERT_EQ(reopened->setActive(true), kResultOk);
    vsthost::RecordingComponentHandler otherHost;
    auto otherController = makeController(otherHost);
    ASSERT_EQ(otherController->loadComponentState(processorState), kResultOk);
    ASSERT_EQ(otherController->loadState(controllerState), kResultOk);
    EXPECT_TRUE(otherHost.calls().empty()) << "reopening a project edits nothing";

    // Loading goes through the normalized form, so a value may come back a
    // few units in the last place away; the program index exactly.
    for (const auto& [reloaded, saved] : {std::make_pair(reopened->saveState(), processorState),
                                          std::make_pair(otherController->saveState(), controllerState)}) {
        const auto a = plugintest::stateValues(reloaded), b = plugintest::stateValues(saved);
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], 1e-12 * (1 + std::fabs(b[i]))) << i;
        EXPECT_EQ(std::vector<uint8_t>(reloaded.end() - 4, reloaded.end()),
                  std::vector<uint8_t>(saved.end() - 4, saved.end()));
    }
    for (int32 i = 0; i < c->getParameterCount(); ++i) {
        ParameterInfo info{};
        ASSERT_EQ(c->getParameterInfo(i, info), kResultOk);
        EXPECT_NEAR(otherController->controller()->getParamNormalized(info.id),
                    c->getParamNormalized(info.id), 1e-12)
            << info.id;
        EXPECT_EQ(
            otherController->valueText(info.id, otherController->controller()->getParamNormalized(info.id)),
            controller->valueText(info.id, c->getParamNormalized(info.id)))
            << info.id;
    }

    // The same sound: the old processor cleared, both settled, the same input.
    ASSERT_EQ(processor->setActive(false), kResultOk);
    ASSERT_EQ(processor->setActive(true), kResultOk);
    settle(*processor);
    settle(*reopened);
    const Signal in{plugintest::noise(6000, 83), plugintest::noise(6000, 84)};
    const Signal expected = plugintest::render32(*processor, in, 512);
    const Signal got = plugintest::render32(*reopened, in, 512);
    EXPECT_TRUE(plugintest::sameSamples(got.l, expected.l));
    EXPECT_TRUE(plugintest::sameSamples(got.r, expected.r));
}

}  // namespace
