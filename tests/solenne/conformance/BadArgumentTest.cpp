// Every call a host can make with an index, an id or a pointer, given a bad
// one: the plug-in answers with an error code, throws nothing, crashes not,
// and keeps working afterwards.

#include <functional>

#include "ConformanceSupport.h"
#include "pluginterfaces/vst/ivstunits.h"

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace conformance;

namespace {

// Pairs a label with a call that has not run yet, so building the table touches nothing and the
// loop can run each entry under its own try and name it when it fails.
struct BadCall {
    const char* what;
    // The lambdas stored here capture the test's locals by reference, so an entry is only valid
    // while the test body that built it is running.
    std::function<tresult()> call;
};

// Only these three codes count as a refusal. kResultTrue has the same value as kResultOk, so
// either success name fails the check, and so does any other error, such as kInternalError.
bool refused(tresult r) { return r == kInvalidArgument || r == kResultFalse || r == kNotImplemented; }

// Takes a snapshot of both states, runs every bad call in table order on the same two instances,
// and compares afterwards. The comparison comes once at the end, so a difference there says that
// some call changed the state but not which one.
TEST(BadArguments, AreRefusedWithAnErrorAndChangeNothing) {
    vsthost::RecordingComponentHandler host;
    auto controller = makeController(host);
    auto processor = makeProcessor(Settings{}, 48000.0);
    // Fatal, because the raw pointers taken next are dereferenced throughout the test.
    ASSERT_TRUE(controller && processor);
    IEditController* c = controller->controller();
    IUnitInfo* units = controller->units();
    IComponent* component = processor->component();
    IAudioProcessor* audio = processor->processor();
    ASSERT_TRUE(units);
    const auto stateBefore = processor->saveState();
    const auto controllerBefore = controller->saveState();
    // Serves both as the program list id in the unit calls and as the parameter id in the
    // controller calls. It is below 2^31, so it keeps its value in the signed list id as well as
    // in the unsigned ParamID.
    const ParamID program = 0x7fff0000;

    // Valid destinations shared by the calls below, so that the argument named in an entry's label
    // is the bad one and not the place for the answer.
    UnitInfo unit{};
    ProgramListInfo list{};
    ParameterInfo param{};
    BusInfo bus{};
    RoutingInfo in{}, out{};
    SpeakerArrangement arrangement = 0;
    ParamValue value = 0.0;
    String128 text{};
    // The zero-terminated text "10". It is well formed, which leaves the unknown id as the only
    // reason to refuse the call it is used in.
    TChar typed[] = {'1', '0', 0};

    const BadCall calls[] = {
        {"getUnitInfo(1)", [&] { return units->getUnitInfo(1, unit); }},
        {"getUnitInfo(3)", [&] { return units->getUnitInfo(3, unit); }},
        {"getUnitInfo(-1)", [&] { return units->getUnitInfo(-1, unit); }},
        {"getProgramListInfo(1)", [&] { return units->getProgramListInfo(1, list); }},
        {"getProgramListInfo(-1)", [&] { return units->getProgramListInfo(-1, list); }},
        {"getProgramName(14)", [&] { return units->getProgramName(program, 14, text); }},
        {"getProgramName(-1)", [&] { return units->getProgramName(program, -1, text); }},
        {"getProgramName(unknown list)", [&] { return units->getProgramName(12345, 0, text); }},
        {"getProgramName(null)", [&] { return units->getProgramName(program, 0, nullptr); }},
        {"getProgramInfo(14)", [&] { return units->getProgramInfo(program, 14, "name", text); }},
        {"getProgramInfo(null attribute)", [&] { return units->getProgramInfo(program, 0, nullptr, text); }},
        {"getProgramInfo(null value)", [&] { return units->getProgramInfo(program, 0, "name", nullptr); }},
        {"hasProgramPitchNames(-1)", [&] { return units->hasProgramPitchNames(program, -1); }},
        {"getProgramPitchName(null)", [&] { return units->getProgramPitchName(program, 0, 60, nullptr); }},
        {"getProgramPitchName(99)", [&] { return units->getProgramPitchName(program, 99, 60, text); }},
        {"setUnitProgramData(null)", [&] { return units->setUnitProgramData(0, 0, nullptr); }},
        // Seventeen rows, the reported pre-delay and the program change: 0 to 18.
        {"getParameterInfo(19)", [&] { return c->getParameterInfo(19, param); }},
        {"getParameterInfo(-1)", [&] { return c->getParameterInfo(-1, param); }},
        {"getParamStringByValue(unknown id)", [&] { return c->getParamStringByValue(99, 0.5, text); }},
        {"getParamStringByValue(null)", [&] { return c->getParamStringByValue(0, 0.5, nullptr); }},
        {"getParamStringByValue(program, null)",
         [&] { return c->getParamStringByValue(program, 0.5, nullptr); }},
        {"getParamValueByString(unknown id)", [&] { return c->getParamValueByString(99, typed, value); }},
        {"getParamValueByString(null)", [&] { return c->getParamValueByString(0, nullptr, value); }},
        {"getParamValueByString(program, null)",
         [&] { return c->getParamValueByString(program, nullptr, value); }},
        {"setParamNormalized(unknown id)", [&] { return c->setParamNormalized(99, 0.5); }},
        {"setComponentState(null)", [&] { return c->setComponentState(nullptr); }},
        {"controller setState(null)", [&] { return c->setState(nullptr); }},
        {"controller getState(null)", [&] { return c->getState(nullptr); }},
        {"getBusInfo(audio in 1)", [&] { return component->getBusInfo(kAudio, kInput, 1, bus); }},
        {"getBusInfo(audio out -1)", [&] { return component->getBusInfo(kAudio, kOutput, -1, bus); }},
        {"getBusInfo(event in 0)", [&] { return component->getBusInfo(kEvent, kInput, 0, bus); }},
        {"getBusInfo(bad media type)", [&] { return component->getBusInfo(7, kInput, 0, bus); }},
        {"activateBus(audio in 1)", [&] { return component->activateBus(kAudio, kInput, 1, true); }},
        {"activateBus(event out 0)", [&] { return component->activateBus(kEvent, kOutput, 0, true); }},
        {"activateBus(bad direction)", [&] { return component->activateBus(kAudio, 5, 0, true); }},
        {"getRoutingInfo", [&] { return component->getRoutingInfo(in, out); }},
        {"getControllerClassId(null)", [&] { return component->getControllerClassId(nullptr); }},
        {"processor setState(null)", [&] { return component->setState(nullptr); }},
        {"processor getState(null)", [&] { return component->getState(nullptr); }},
        {"getBusArrangement(in 1)", [&] { return audio->getBusArrangement(kInput, 1, arrangement); }},
        {"getBusArrangement(out -1)", [&] { return audio->getBusArrangement(kOutput, -1, arrangement); }},
        {"setBusArrangements(null)", [&] { return audio->setBusArrangements(nullptr, 1, nullptr, 1); }},
        {"setBusArrangements(-1)",
         [&] { return audio->setBusArrangements(&arrangement, -1, &arrangement, -1); }},
    };
    for (const BadCall& k : calls) {
        tresult result = kResultOk;
        // Catching per call records a throw under its label and lets the remaining entries run. A
        // crash is not caught here and still ends the test program.
        try {
            result = k.call();
        } catch (...) {
            // The failure is not fatal, and the continue after it matters: result still holds
            // kResultOk at this point, so falling through would report the same call a second time
            // as having answered 0.
            ADD_FAILURE() << k.what << " threw";
            continue;
        }
        EXPECT_TRUE(refused(result)) << k.what << " answered " << result;
    }

    // A program-change value that is no number or out of range still gives a name.
    for (double v : {std::nan(""), -3.0, 5.0}) {
        // Normalized values run from 0 to 1, so -3.0 and 5.0 lie on either side. NaN is a case of
        // its own because it compares false with both limits and can slip through a clamp made of
        // comparisons.
        EXPECT_EQ(c->getParamStringByValue(program, v, text), kResultOk) << v;
        EXPECT_FALSE(vsthost::toUtf8(text, 128).empty()) << v;
    }

    // Nothing changed, and both keep working.
    EXPECT_EQ(processor->saveState(), stateBefore);
    EXPECT_EQ(controller->saveState(), controllerBefore);
    // Checked before the valid calls below, so that nothing they might send to the host is counted
    // against the refused ones.
    EXPECT_TRUE(host.calls().empty());
    EXPECT_EQ(units->getUnitInfo(0, unit), kResultTrue);
    EXPECT_EQ(c->setParamNormalized(program, 1.0), kResultOk);
    // Four blocks of 512 frames, the largest size the processor was set up for.
    const Signal outSignal = plugintest::render32(*processor, impulse(2048), 512);
    EXPECT_TRUE(allFinite(outSignal));
    // Needed beside the finite check, since a processor that had gone silent would give all zeros
    // and pass that one.
    EXPECT_GT(peak(outSignal), 0.0f);
}

}  // namespace
