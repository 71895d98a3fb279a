// The edit controller as a host sees it: parameters, texts, presets and state.

#include <chrono>
#include <clocale>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "PluginFixture.h"
#include "host/ComponentHandler.h"
#include "host/HostCalls.h"
#include "host/ParameterRouter.h"
#include "host/Strings.h"
#include "params/FactoryPresets.h"
#include "params/ParamRegistry.h"
#include "params/SolenneParams.h"
#include "pluginterfaces/vst/ivstunits.h"

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace plugintest;
using quorelle::FactoryPreset;

namespace {

constexpr ParamID kProgramId = 0x7fff0000;

struct Controller : testing::Test {
    void SetUp() override {
        std::string error;
        instance = vsthost::ControllerInstance::create(module(), &host, error);
        ASSERT_TRUE(instance) << error;
        c = instance->controller();
    }
    double normalized(ParamID id) { return c->getParamNormalized(id); }
    int32_t savedProgram() {
        const auto state = instance->saveState();
        int32_t p;
        std::memcpy(&p, state.data() + state.size() - 4, 4);
        return p;
    }
    vsthost::RecordingComponentHandler host;
    std::unique_ptr<vsthost::ControllerInstance> instance;
    IEditController* c = nullptr;
};

// The normalized value of a plain value of table row `id`.
double plainToNormalizedOfRow(ParamID id, double plain) {
    const quorelle::ParamDescriptor* rows = quorelle::solenne::getParamDescriptors();
    return quorelle::toNormalized(rows[id], plain);
}

const char* const kPresetNames[14] = {
    "[FP] Ambience 1",      "[FP] Ambience 2", "[FP] Bright Hall",   "[FP] Warm Hall",
    "[FP] Chamber",         "[FP] Drum Hall",  "[FP] Drum Room",     "[FP] Plate Wanna-Be",
    "[FP] Public Restroom", "[FP] Slap-Back",  "[FP] State Capitol", "[FP] Voice Over 1",
    "[FP] Voice Over 2",    "[FP] Wash",
};

// The rows in table order, the reported pre-delay, then the program change.
TEST_F(Controller, PublishesEveryRowTheReportedPreDelayAndTheProgramWithTheirInfos) {
    struct Expected {
        ParamID id;
        const char* title;
        const char* units;
        double defaultNormalized;
        int32 steps;
        int32 flags;
    };
    const int32 automate = ParameterInfo::kCanAutomate;
    const Expected expected[19] = {
        {0, "PreDelay", "ms", 0.025, 0, automate},
        {1, "Diffusion", "%", 0.75, 0, automate},
        {2, "Brightness", "Hz", std::log(500.0) / std::log(1000.0), 0, automate},
        {3, "ReverbTime", "s", std::log(97.0) / std::log(200.0), 0, automate},
        {4, "Early/Late", "%", 0.4, 0, automate},
        {5, "MasterMix", "%", 0.6, 0, automate},
        {6, "Room Size", "", 1.0, 9, automate},
        {7, "Early Reflection Spread", "", 0.1, 10, automate},
        {8, "Output Level L", "dB", 0.5, 0, automate},
        {9, "Output Level R", "dB", 0.5, 0, automate},
        {10, "Low Cut", "Hz", 0.0, 0, automate},
        {11, "High Cut", "Hz", 1.0, 0, automate},
        {12, "Width", "%", 0.5, 0, automate},
        {13, "Modulation", "%", 0.0, 0, automate},
        {14, "Freeze", "", 0.0, 1, automate},
        {15, "Ducking", "dB", 0.0, 0, automate},
        {16, "PreDelay Sync", "", 0.0, 12, automate},
        {17, "PreDelay in use", "ms", 0.025, 0, ParameterInfo::kIsReadOnly},
        {kProgramId, "Factory", "", 0.0, 13,
         ParameterInfo::kCanAutomate | ParameterInfo::kIsList | ParameterInfo::kIsProgramChange},
    };
    ASSERT_EQ(c->getParameterCount(), 19);
    for (int32 i = 0; i < 19; ++i) {
        const Expected& e = expected[i];
        SCOPED_TRACE(e.title);
        ParameterInfo info{};
        ASSERT_EQ(c->getParameterInfo(i, info), kResultOk);
        EXPECT_EQ(info.id, e.id);
        EXPECT_EQ(vsthost::toUtf8(info.title, 128), e.title);
        EXPECT_EQ(vsthost::toUtf8(info.units, 128), e.units);
        EXPECT_NEAR(info.defaultNormalizedValue, e.defaultNormalized, 1e-12);
        EXPECT_EQ(info.stepCount, e.steps);
        EXPECT_EQ(info.flags, e.flags);
        EXPECT_EQ(info.unitId, kRootUnitId);
        EXPECT_NEAR(normalized(e.id), e.defaultNormalized, 1e-12);
    }
    EXPECT_EQ(instance->programChangeId(), kProgramId);
}

TEST_F(Controller, OneRootUnitWithTheFactoryProgramList) {
    IUnitInfo* units = instance->units();
    ASSERT_NE(units, nullptr);
    ASSERT_EQ(units->getUnitCount(), 1);
    UnitInfo unit{};
    ASSERT_EQ(units->getUnitInfo(0, unit), kResultTrue);
    EXPECT_EQ(unit.id, kRootUnitId);
    EXPECT_EQ(unit.parentUnitId, kNoParentUnitId);
    EXPECT_EQ(vsthost::toUtf8(unit.name, 128), "Root");
    EXPECT_EQ(unit.programListId, static_cast<ProgramListID>(kProgramId));

    ASSERT_EQ(units->getProgramListCount(), 1);
    ProgramListInfo list{};
    ASSERT_EQ(units->getProgramListInfo(0, list), kResultTrue);
    EXPECT_EQ(list.id, static_cast<ProgramListID>(kProgramId));
    EXPECT_EQ(vsthost::toUtf8(list.name, 128), "Factory");
    ASSERT_EQ(list.programCount, 14);
    for (int32 k = 0; k < 14; ++k) {
        String128 name{};
        ASSERT_EQ(units->getProgramName(list.id, k, name), kResultTrue);
        EXPECT_EQ(vsthost::toUtf8(name, 128), kPresetNames[k]);
        EXPECT_EQ(instance->valueText(kProgramId, k / 13.0), kPresetNames[k]);
    }
}

TEST_F(Controller, DisplayTextsAtTheDefaults) {
    const char* const expected[14] = {
        "25.00 ms", "75.00 %",  "10000 Hz", "9.70 s", "40.00 %", "60.00 %", "Large Cathedral",
        "30 ms",    "0.000 dB", "0.000 dB", "Off",    "Off",     "100.0 %", "Off"};
    for (ParamID id = 0; id < 14; ++id)
        EXPECT_EQ(instance->valueText(id, normalized(id)), expected[id]) << id;
}

TEST_F(Controller, DisplayTextsChooseDecimalsByMagnitudeAndClampTheValue) {
    struct Case {
        ParamID id;
        double normalized;
        const char* text;
    };
    const Case cases[] = {
        {2, std::log(600.0) / std::log(1000.0), "12000 Hz"},  // >= 1000: no decimals
        {0, 0.15, "150.0 ms"},                                // >= 100: one
        {0, 0.025, "25.00 ms"},                               // >= 1: two
        {3, std::log(9.0) / std::log(200.0), "0.900 s"},      // below 1: three
        {8, 0.0, "-18.000 dB"},                               // negatives: three
        {8, 23.0 / 36.0, "5.00 dB"},
        {0, 1.7, "1000 ms"},    // above 1 shows the value at 1
        {0, -0.2, "0.000 ms"},  // below 0 the value at 0
        {6, 0.0, "Small Closet"},
        {6, 5.0 / 9.0, "Small Hall"},
        {7, 0.0, "Auto"},
        {7, 1.0, "120 ms"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(instance->valueText(k.id, k.normalized), k.text) << k.id << " at " << k.normalized;
}

// Low Cut at its bottom, High Cut at its top and Modulation at 0 take the
// effect out: they show "Off", and "off" typed selects that end. Everywhere
// else they show and take numbers like any row; Width has no off end.
TEST_F(Controller, TheOffEndsShowAndTakeOff) {
    struct Case {
        ParamID id;
        double normalized;
        const char* text;
    };
    const double log50 = std::log(50.0), log20 = std::log(20.0);
    const Case shown[] = {
        {10, 0.0, "Off"},
        {10, -0.5, "Off"},  // below 0: the value at 0
        {10, 1e-9, "20.00 Hz"},
        {10, std::log(25.0) / log50, "500.0 Hz"},
        {10, 1.0, "1000 Hz"},
        {11, 1.0, "Off"},
        {11, 1.5, "Off"},  // above 1: the value at 1
        {11, 1.0 - 1e-9, "20000 Hz"},
        {11, std::log(8.0) / log20, "8000 Hz"},
        {11, 0.0, "1000 Hz"},
        {12, 0.0, "0.000 %"},
        {12, 1.0, "200.0 %"},
        {13, 0.0, "Off"},
        {13, 0.25, "25.00 %"},
        {13, 1.0, "100.0 %"},
    };
    for (const Case& k : shown)
        EXPECT_EQ(instance->valueText(k.id, k.normalized), k.text) << k.id << " at " << k.normalized;

    struct Typed {
        ParamID id;
        const char* text;
        double normalized;
    };
    const Typed typed[] = {
        {10, "Off", 0.0},
        {10, " OFF ", 0.0},
        {10, "500 Hz", std::log(25.0) / log50},
        {10, "0.5 kHz", std::log(25.0) / log50},
        {10, "5 Hz", 0.0},   // below the range: clamped, as for every row
        {10, "5 kHz", 1.0},  // above it
        {11, "oFf", 1.0},
        {11, "1.5 kHz", std::log(1.5) / log20},
        {11, "30 kHz", 1.0},
        {12, "150 %", 0.75},
        {12, "150", 0.75},
        {12, "300%", 1.0},
        {13, "off", 0.0},
        {13, "50 %", 0.5},
    };
    for (const Typed& k : typed) {
        double value = -1;
        ASSERT_TRUE(instance->valueFromText(k.id, k.text, value)) << k.id << " '" << k.text << "'";
        EXPECT_NEAR(value, k.normalized, 1e-12) << k.id << " '" << k.text << "'";
    }
    // "Off" is no value of a row without an off end.
    for (ParamID id : {12u, 0u, 2u}) {
        double value = 0.25;
        EXPECT_FALSE(instance->valueFromText(id, "Off", value)) << id;
        EXPECT_EQ(value, 0.25) << id;
    }
    for (const char* text : {"Offf", "Off Hz", "of"}) {
        double value = 0.25;
        EXPECT_FALSE(instance->valueFromText(10, text, value)) << text;
    }
}

// Hosts' text entry: a number in the parameter's own unit or with a unit of
// its quantity, or a list entry by name or number.
TEST_F(Controller, TextEntryReadsNumbersWithUnitsOfTheirQuantityAndListEntries) {
    struct Case {
        ParamID id;
        const char* text;
        double normalized;
    };
    const double log200 = std::log(200.0), log1000 = std::log(1000.0);
    const Case cases[] = {
        {0, "25", 0.025},
        {0, "25 ms", 0.025},
        {0, "250.5ms", 0.2505},
        {0, "0.05 s", 0.05},  // seconds for a time in milliseconds
        {0, " 0,1 S ", 0.1},  // a decimal comma, any letter case
        {3, "2", std::log(20.0) / log200},
        {3, "2500 ms", std::log(25.0) / log200},
        {3, "2,5", std::log(25.0) / log200},
        {3, "2.5e0 s", std::log(25.0) / log200},
        {3, "30 s", 1.0},  // clamped into the range
        {3, "0", 0.0},
        {2, "5 kHz", std::log(5000.0 / 20.0) / log1000},
        {2, "5kHz", std::log(5000.0 / 20.0) / log1000},
        {2, "600 Hz", std::log(30.0) / log1000},
        {4, "2,5", 0.025},
        {4, "2.5 %", 0.025},
        {4, "75%", 0.75},
        {8, "-6 dB", 12.0 / 36.0},
        {8, "+3DB", 21.0 / 36.0},
        {8, "40", 1.0},
        {6, "3", 3.0 / 9.0},           // list entries by index
        {6, "Small Hall", 5.0 / 9.0},  // or by name, in any case and spacing
        {6, " large  cathedral ", 1.0},
        {7, "40 ms", 2.0 / 10.0},  // a name that starts with a number is still the name
        {7, "40MS", 2.0 / 10.0},
        {7, "4", 4.0 / 10.0},
    };
    for (const Case& k : cases) {
        double value = -1;
        ASSERT_TRUE(instance->valueFromText(k.id, k.text, value)) << k.id << " '" << k.text << "'";
        EXPECT_NEAR(value, k.normalized, 1e-12) << k.id << " '" << k.text << "'";
    }
}

// What is no value of the parameter is refused and changes nothing, where
// reading the leading number would give something the user did not mean.
TEST_F(Controller, TextEntryRefusesOtherUnitsTrailingTextAndNoNumber) {
    struct Case {
        ParamID id;
        const char* text;
    };
    const Case cases[] = {
        {3, "5 dB"},  {3, "5 Hz"},      {0, "5 %"},       {2, "5 s"},      {8, "3 ms"},  {4, "5 dB"},
        {3, "2.5x"},  {3, "2.5 s s"},   {3, "2.5 sec"},   {3, "fast"},     {3, "none"},  {3, ""},
        {3, "1,000"}, {2, "10,000 Hz"}, {6, "Huge Hall"}, {6, "3 ms"},     {7, "45 ms"}, {3, "nan"},
        {3, "NaN s"}, {3, "inf"},       {3, "-inf"},      {3, "infinity"}, {3, "1e999"}, {8, "-1e400 dB"},
        {3, "2.5.1"}, {3, "- 2"},
    };
    for (const Case& k : cases) {
        double value = 0.25;
        EXPECT_FALSE(instance->valueFromText(k.id, k.text, value)) << k.id << " '" << k.text << "'";
        EXPECT_EQ(value, 0.25) << k.text;
    }
}

#ifndef _WIN32
// Hosts built on Qt or GTK adopt the user's locale; the texts stay the
// design's (a full stop), and reading takes a full stop or a decimal comma,
// in a German locale as in the C locale, in the same process.
TEST_F(Controller, TextsIgnoreTheHostsLocale) {
    const std::string before = std::setlocale(LC_ALL, nullptr);
    for (const char* locale : {"de_DE.UTF-8", "C"}) {
        ASSERT_NE(std::setlocale(LC_ALL, locale), nullptr) << locale << " (made by scripts/setup.sh)";
        EXPECT_EQ(instance->valueText(0, 0.025), "25.00 ms") << locale;
        EXPECT_EQ(instance->valueText(3, std::log(25.0) / std::log(200.0)), "2.50 s") << locale;
        EXPECT_EQ(instance->valueText(8, 0.5), "0.000 dB") << locale;
        for (const char* text : {"2.5", "2,5", "2.5 s", "2500 ms"}) {
            double value = -1;
            ASSERT_TRUE(instance->valueFromText(3, text, value)) << locale << " '" << text << "'";
            EXPECT_NEAR(value, std::log(25.0) / std::log(200.0), 1e-12) << locale << " '" << text << "'";
        }
    }
    std::setlocale(LC_ALL, before.c_str());
}
#endif

TEST_F(Controller, ProgramChangeValuePicksTheNearestPreset) {
    struct Case {
        double value;
        int32_t program;
    };
    const Case cases[] = {{0.0, 0}, {0.5, 7}, {1.0, 13}, {0.49, 6}, {6.0 / 13, 6}};
    for (const Case& k : cases) {
        ASSERT_EQ(c->setParamNormalized(kProgramId, k.value), kResultOk);
        EXPECT_EQ(savedProgram(), k.program) << k.value;
    }
}

// A program change from the host sets the preset's values on the controller
// without echoing them back as edits (the processor applies the preset itself)
// and asks the host to re-read the values: not from inside the host's call,
// where a host holding its lock would hang, but on the UI loop's next turn.
TEST_F(Controller, HostProgramChangeSetsThePresetAndAsksForARereadWithoutEdits) {
    const std::vector<FactoryPreset>& presets = quorelle::solenne::getFactoryPresetList();
    for (int32 k = 0; k < 14; ++k) {
        host.clear();
        ASSERT_EQ(c->setParamNormalized(kProgramId, k / 13.0), kResultOk);
        EXPECT_TRUE(host.calls().empty()) << kPresetNames[k] << ": nothing during the host's call";
        host.pump();
        ASSERT_EQ(host.calls().size(), 1u) << kPresetNames[k];
        EXPECT_EQ(host.calls()[0], (vsthost::HostCall{vsthost::HostCall::kRestartComponent, 0, 0.0,
                                                      RestartFlags::kParamValuesChanged}));
        for (const auto& [id, plain] : presets[static_cast<size_t>(k)].settings)
            EXPECT_EQ(instance->valueText(static_cast<ParamID>(id), normalized(static_cast<ParamID>(id))),
                      instance->valueText(static_cast<ParamID>(id),
                                          plainToNormalizedOfRow(static_cast<ParamID>(id), plain)))
                << kPresetNames[k] << ", id " << id;
    }
}

// What a host call leaves waiting goes when the host takes its handler away or
// terminates the controller: nothing reaches the host afterwards, and no timer
// is left in its loop to call into a controller that is gone.
TEST(ControllerDeferral, AWaitingRestartGoesWithTheHandlerOrTheController) {
    struct Case {
        const char* what;
        void (*cancel)(IEditController*);
    };
    const Case cases[] = {
        {"the handler taken away", [](IEditController* c) { c->setComponentHandler(nullptr); }},
        {"terminate", [](IEditController* c) { c->terminate(); }},
    };
    for (const Case& k : cases) {
        vsthost::RecordingComponentHandler h;
        std::string error;
        auto ctl = vsthost::ControllerInstance::create(module(), &h, error);
        ASSERT_TRUE(ctl) << error;
        ASSERT_EQ(ctl->controller()->setParamNormalized(kProgramId, 4 / 13.0), kResultOk);
#ifndef _WIN32
        EXPECT_EQ(h.timerCount(), 1u) << k.what << ": the restart waits on the handler's run loop";
#endif
        k.cancel(ctl->controller());
#ifndef _WIN32
        EXPECT_EQ(h.timerCount(), 0u) << k.what;
#endif
        h.pump();
        EXPECT_TRUE(h.calls().empty()) << k.what;
    }
}

// Hosts send program changes from their audio thread too (MIDI program
// changes): the controller only notes the restart there, and the UI thread
// sends it on its next turn after a call of the host's.
TEST_F(Controller, AProgramChangeOffTheUiThreadIsSentFromTheUiThread) {
    std::thread audio([this] { c->setParamNormalized(kProgramId, 5 / 13.0); });
    audio.join();
    host.pump();
    EXPECT_TRUE(host.calls().empty()) << "the UI thread has had no turn yet";
    ASSERT_EQ(c->setParamNormalized(0, normalized(0)), kResultOk);  // the host's next call, on its UI thread
    EXPECT_TRUE(host.calls().empty());
    host.pump();
    const size_t onTheTurn = host.calls().size();
    // Only to tell a late restart from a lost one when the check fails.
    if (onTheTurn == 0) host.pump(std::chrono::seconds(2));
    ASSERT_EQ(onTheTurn, 1u) << (host.calls().empty() ? "no restart even 2 s later"
                                                      : "the restart came later");
    EXPECT_EQ(host.calls()[0].kind, vsthost::HostCall::kRestartComponent);
    EXPECT_EQ(savedProgram(), 5);
}

// The host library holds plug-ins to what real hosts need: a handler call from
// inside a call of the host's (where a DAW may hold its lock) or off its UI
// thread is reported. Every test program fails its test on such a report.
TEST(StrictHost, ReportsHandlerCallsInsideTheHostsCallsAndOffItsUiThread) {
    static std::vector<std::string> reported;
    reported.clear();
    const vsthost::ViolationReporter before =
        vsthost::setViolationReporter([](const std::string& what) { reported.push_back(what); });
    vsthost::RecordingComponentHandler h;
    {
        vsthost::PluginCall call("setParamNormalized");
        h.restartComponent(RestartFlags::kParamValuesChanged);
    }
    std::thread([&h] { h.beginEdit(3); }).join();
    h.endEdit(3);  // on the UI thread, outside any call: fine
    vsthost::setViolationReporter(before);

    ASSERT_EQ(h.violations().size(), 2u);
    EXPECT_NE(
        h.violations()[0].find("restartComponent(0x4) from inside the host's call to setParamNormalized"),
        std::string::npos)
        << h.violations()[0];
    EXPECT_NE(h.violations()[1].find("beginEdit(3) off the host's UI thread"), std::string::npos)
        << h.violations()[1];
    EXPECT_EQ(reported, h.violations());
    EXPECT_EQ(h.calls().size(), 3u) << "the calls are still recorded";
}

TEST_F(Controller, PresetValuesAreTheNormalizedPlainValuesOfThePreset) {
    ASSERT_EQ(c->setParamNormalized(kProgramId, 9 / 13.0), kResultOk);  // Slap-Back
    const double expected[14] = {0.12,
                                 0.6,
                                 std::log(600.0) / std::log(1000.0),
                                 std::log(6.0) / std::log(200.0),
                                 0.7,
                                 0.35,
                                 1.0 / 9.0,
                                 0.0,
                                 0.5,
                                 0.5,
                                 0.0,
                                 1.0,
                                 0.5,
                                 0.0};
    for (ParamID id = 0; id < 14; ++id) EXPECT_NEAR(normalized(id), expected[id], 1e-12) << id;
    EXPECT_EQ(instance->valueText(0, normalized(0)), "120.0 ms");
}

TEST_F(Controller, ReselectingTheCurrentProgramOrAnInvalidOneSendsNothing) {
    ASSERT_EQ(c->setParamNormalized(kProgramId, 3 / 13.0), kResultOk);
    host.clear();
    EXPECT_EQ(c->setParamNormalized(kProgramId, 3 / 13.0), kResultOk);
    EXPECT_TRUE(host.calls().empty());
    // A value that rounds to no preset deselects without sending anything.
    EXPECT_EQ(c->setParamNormalized(kProgramId, std::nan("")), kResultOk);
    EXPECT_TRUE(host.calls().empty());
    EXPECT_EQ(savedProgram(), -1);
}

TEST_F(Controller, EditingAParameterKeepsTheCurrentProgram) {
    ASSERT_EQ(c->setParamNormalized(kProgramId, 2 / 13.0), kResultOk);
    ASSERT_EQ(c->setParamNormalized(3, 0.1), kResultOk);
    EXPECT_EQ(savedProgram(), 2);
    EXPECT_NEAR(normalized(kProgramId), 2 / 13.0, 1e-12);
}

TEST_F(Controller, OwnStateRoundTripsValuesAndProgram) {
    ASSERT_EQ(c->setParamNormalized(kProgramId, 10 / 13.0), kResultOk);
    ASSERT_EQ(c->setParamNormalized(8, 0.75), kResultOk);
    const auto saved = instance->saveState();
    ASSERT_EQ(saved.size(), 148u);
    const auto values = stateValues(saved);
    EXPECT_NEAR(values[8], 9.0, 1e-12);
    EXPECT_NEAR(values[3], 5.0, 1e-9);

    vsthost::RecordingComponentHandler otherHost;
    std::string error;
    auto other = vsthost::ControllerInstance::create(module(), &otherHost, error);
    ASSERT_EQ(other->loadState(saved), kResultOk);
    EXPECT_TRUE(otherHost.calls().empty()) << "loading a state tells the host nothing";
    EXPECT_EQ(other->saveState(), saved);
    EXPECT_NEAR(other->controller()->getParamNormalized(kProgramId), 10 / 13.0, 1e-12);
}

// The processor always writes program 0 into its state: that is no choice of
// the user's. A host syncs the controller with it right after creating the
// plug-in, and the first preset must still be selectable afterwards.
TEST_F(Controller, ProcessorStateIsNoProgramChoice) {
    std::vector<double> values = {100, 50, 2000, 3.5, 10, 90, 2, 7, -6, 6};
    ASSERT_EQ(instance->loadComponentState(makeState(2, 10, values, true, 0)), kResultOk);
    EXPECT_TRUE(host.calls().empty());
    EXPECT_EQ(savedProgram(), -1);
    const auto saved = stateValues(instance->saveState());
    const auto expected = joined(values, laterDefaults());
    ASSERT_EQ(saved.size(), expected.size());
    for (size_t i = 0; i < saved.size(); ++i) EXPECT_NEAR(saved[i], expected[i], 1e-9) << i;

    ASSERT_EQ(c->setParamNormalized(kProgramId, 0.0), kResultOk);  // "[FP] Ambience 1"
    EXPECT_EQ(savedProgram(), 0);
    EXPECT_EQ(instance->valueText(3, normalized(3)), "2.50 s");
    host.pump();
    EXPECT_EQ(host.calls().size(), 1u);
}

// As the processor loads a state: a complete stream with fewer values than
// rows leaves the rows after the first ten that it lacks at their defaults,
// and those of the first ten at their values; a truncated one changes only
// what it held.
TEST_F(Controller, StateLoadsFollowTheStreamsLayout) {
    struct Case {
        const char* what;
        std::vector<uint8_t> stream;
        tresult expected;
        std::vector<double> after;
        int32_t program;
        double programParam;
    };
    const std::vector<double> other = {100, 50, 2000, 3.5, 10, 90, 2, 7, -6, 6};
    const std::vector<double> otherLater = {400, 2000, 30, 80, 1, 6, 3};
    // Preset 0's first eight, the output levels and the later rows moved.
    const std::vector<double> start = {20, 100, 12000, 2.5, 40, 30, 4,  0, -3,
                                       3,  200, 5000,  150, 50, 1,  12, 7};
    const std::vector<double> neutral = laterDefaults();
    auto bytes = makeState(2, 10, other);
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 8 + 8 * 3 + 2);
    const Case cases[] = {
        {"version 1 leaves the program", makeState(1, 10, other, false), kResultOk, joined(other, neutral), 3,
         3 / 13.0},
        {"program 14 is none", makeState(2, 10, other, true, 14), kResultOk, joined(other, neutral), -1, 0.0},
        {"program -5 is none", makeState(2, 10, other, true, -5), kResultOk, joined(other, neutral), -1, 0.0},
        {"program 5", makeState(2, 10, other, true, 5), kResultOk, joined(other, neutral), 5, 5 / 13.0},
        {"seventeen values", makeState(2, 17, joined(other, otherLater), true, 4), kResultOk,
         joined(other, otherLater), 4, 4 / 13.0},
        {"fourteen values leave the last three neutral",
         makeState(2, 14, joined(other, {400, 2000, 30, 80}), true, 4), kResultOk,
         joined(other, {400, 2000, 30, 80, 0, 0, 0}), 4, 4 / 13.0},
        {"nineteen values", makeState(2, 19, joined(joined(other, otherLater), {1, 2}), true, 4), kResultOk,
         joined(other, otherLater), 4, 4 / 13.0},
        {"twelve values leave the last five neutral", makeState(2, 12, joined(other, {400, 2000}), true, 4),
         kResultOk, joined(other, {400, 2000, 100, 0, 0, 0, 0}), 4, 4 / 13.0},
        {"eight values keep 8 and 9", makeState(2, 8, {100, 50, 2000, 3.5, 10, 90, 2, 7}, true, 1), kResultOk,
         joined({100, 50, 2000, 3.5, 10, 90, 2, 7, -3, 3}, neutral), 1, 1 / 13.0},
        {"truncated keeps what was read",
         cut,
         kResultFalse,
         {100, 50, 2000, 2.5, 40, 30, 4, 0, -3, 3, 200, 5000, 150, 50, 1, 12, 7},
         3,
         3 / 13.0},
        {"empty", {}, kResultFalse, start, 3, 3 / 13.0},
    };
    for (const Case& k : cases) {
        vsthost::RecordingComponentHandler h;
        std::string error;
        auto ctl = vsthost::ControllerInstance::create(module(), &h, error);
        ASSERT_EQ(ctl->controller()->setParamNormalized(kProgramId, 0.0), kResultOk);
        ASSERT_EQ(ctl->controller()->setParamNormalized(kProgramId, 3 / 13.0), kResultOk);
        // Preset 3 (Warm Hall) with the start's values, which leave the program as it is.
        ASSERT_EQ(ctl->loadState(makeState(1, 17, start, false)), kResultOk);
        h.clear();
        EXPECT_EQ(ctl->loadState(k.stream), k.expected) << k.what;
        EXPECT_TRUE(h.calls().empty()) << k.what;
        const auto saved = ctl->saveState();
        const auto values = stateValues(saved);
        ASSERT_EQ(values.size(), k.after.size()) << k.what;
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_NEAR(values[i], k.after[i], 1e-9 * (1 + std::fabs(k.after[i])))
                << k.what << ", value " << i;
        int32_t program;
        std::memcpy(&program, saved.data() + saved.size() - 4, 4);
        EXPECT_EQ(program, k.program) << k.what;
        EXPECT_NEAR(ctl->controller()->getParamNormalized(kProgramId), k.programParam, 1e-12) << k.what;
    }
}

// A state load can change values behind the host's back: the program index
// of the controller's own state, which no host sets, or values other than the
// ones the host last set. The host hears of it once, on the UI thread's next
// turn after the load (a validator reading the program right after the call
// still sees the old one), and hears nothing when the load changed nothing.
TEST_F(Controller, AStateLoadThatChangesValuesAsksForOneRereadLater) {
    const std::vector<double> chamber = {15, 100, 10000, 1.6, 55, 40, 4, 3, 0, 0};  // preset 4
    const std::vector<double> other = {100, 50, 2000, 3.5, 10, 90, 2, 7, -6, 6};
    auto bytes = makeState(2, 10, other, true, 4);
    const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 8 + 8 * 3 + 2);
    struct Case {
        const char* what;
        bool own;  ///< the controller's own state, else the processor's
        std::vector<uint8_t> stream;
        bool reread;
        double width = 0.5;  ///< Width (normalized) before the load; 0.5 is its default
    };
    const Case cases[] = {
        {"own state, another program, the same values", true, makeState(2, 10, chamber, true, 9), true},
        {"own state, the same program and values", true, makeState(2, 10, chamber, true, 4), false},
        {"own state without a program", true, makeState(1, 10, chamber, false), false},
        {"processor state, other values", false, makeState(2, 10, other, true, 0), true},
        {"processor state, the same values", false, makeState(2, 10, chamber, true, 0), false},
        {"processor state of ten values, Width back to its default", false,
         makeState(2, 10, chamber, true, 0), true, 0.75},
        {"truncated after changing three values", true, cut, true},
        {"empty", true, {}, false},
    };
    for (const Case& k : cases) {
        vsthost::RecordingComponentHandler h;
        std::string error;
        auto ctl = vsthost::ControllerInstance::create(module(), &h, error);
        ASSERT_TRUE(ctl) << error;
        ASSERT_EQ(ctl->controller()->setParamNormalized(kProgramId, 4 / 13.0), kResultOk);
        ASSERT_EQ(ctl->controller()->setParamNormalized(quorelle::solenne::kStereoWidth, k.width), kResultOk);
        h.pump();
        h.clear();
        k.own ? ctl->loadState(k.stream) : ctl->loadComponentState(k.stream);
        EXPECT_TRUE(h.calls().empty()) << k.what << ": nothing from inside the host's call";
        h.pump();
        if (k.reread) {
            ASSERT_EQ(h.calls().size(), 1u) << k.what;
            EXPECT_EQ(h.calls()[0], (vsthost::HostCall{vsthost::HostCall::kRestartComponent, 0, 0.0,
                                                       RestartFlags::kParamValuesChanged}))
                << k.what;
        } else {
            EXPECT_TRUE(h.calls().empty()) << k.what;
        }
    }
}

TEST_F(Controller, OffersNoViewButTheEditor) {
    for (const char* name : {"", "Editor", "other"}) EXPECT_EQ(c->createView(name), nullptr) << name;
    EXPECT_EQ(c->createView(nullptr), nullptr);
}

// As a host does it: the program change reaches the processor with the next
// block, and the processor's state then holds the preset.
TEST_F(Controller, ProgramChangeReachesTheProcessorThroughTheHost) {
    vsthost::ParameterRouter daw;
    std::string error;
    auto ctl = vsthost::ControllerInstance::create(module(), &daw, error);
    daw.follow(ctl->controller());
    auto p = makeProcessor();
    daw.hostSets(kProgramId, 13 / 13.0);  // Wash
    daw.idle();
    vsthost::ProcessBuffers buffers(2, 256);
    ASSERT_EQ(p->process(buffers.prepare(256, &daw.pending())), kResultOk);
    const auto values = stateValues(p->saveState());
    const double wash[17] = {60, 100, 9000, 8.0, 25, 60, 9, 0, 0, 0, 20, 20000, 100, 0, 0, 0, 0};
    ASSERT_EQ(values.size(), 17u);
    for (size_t i = 0; i < 17; ++i) EXPECT_NEAR(values[i], wash[i], 1e-9 * (1 + wash[i])) << i;

    // And the processor's state brings a fresh controller to the same values.
    vsthost::RecordingComponentHandler h;
    auto fresh = vsthost::ControllerInstance::create(module(), &h, error);
    ASSERT_EQ(fresh->loadComponentState(p->saveState()), kResultOk);
    for (ParamID id = 0; id < 17; ++id)
        EXPECT_NEAR(fresh->controller()->getParamNormalized(id), ctl->controller()->getParamNormalized(id),
                    1e-12)
            << id;
    daw.follow(nullptr);
}

// A saved project reopens with the edits made after choosing a preset. A DAW
// reopening a session sets the program first, then restores the values it
// recorded and both states; whatever the plug-in sends it meanwhile is handled
// at its next idle, after all that.
TEST(SessionReopen, KeepsTheEditsMadeAfterChoosingAPreset) {
    const double bright = 2 / 13.0;                               // "[FP] Bright Hall", reverb time 2.8 s
    const double edited = std::log(2.5 / 0.1) / std::log(200.0);  // 2.5 s
    std::string error;

    vsthost::ParameterRouter first;
    auto c1 = vsthost::ControllerInstance::create(module(), &first, error);
    auto p1 = makeProcessor();
    ASSERT_TRUE(c1 && p1) << error;
    c1->loadComponentState(p1->saveState());
    first.follow(c1->controller());
    vsthost::ProcessBuffers buffers(2, 128);
    auto block = [&buffers](vsthost::ProcessorInstance& p, vsthost::ParameterRouter& daw) {
        daw.idle();
        EXPECT_EQ(p.process(buffers.prepare(128, &daw.pending())), kResultOk);
        daw.clearPending();
    };
    first.hostSets(kProgramId, bright);
    block(*p1, first);
    first.hostSets(3, edited);
    block(*p1, first);
    const auto processorState = p1->saveState();
    const auto controllerState = c1->saveState();
    std::vector<double> recorded;
    for (ParamID id = 0; id < 14; ++id) recorded.push_back(first.known(id));
    first.follow(nullptr);

    vsthost::ParameterRouter second;
    auto c2 = vsthost::ControllerInstance::create(module(), &second, error);
    auto p2 = makeProcessor();
    ASSERT_TRUE(c2 && p2) << error;
    second.follow(c2->controller());
    second.hostSets(kProgramId, bright);
    for (ParamID id = 0; id < 14; ++id) second.hostSets(id, recorded[id]);
    ASSERT_EQ(p2->loadState(processorState), kResultOk);
    ASSERT_EQ(c2->loadComponentState(processorState), kResultOk);
    ASSERT_EQ(c2->loadState(controllerState), kResultOk);
    block(*p2, second);
    block(*p2, second);

    EXPECT_NEAR(stateValues(p2->saveState())[3], 2.5, 1e-9);
    EXPECT_EQ(c2->valueText(3, c2->controller()->getParamNormalized(3)), "2.50 s");
    EXPECT_EQ(c2->saveState(), controllerState);
    second.follow(nullptr);
}

}  // namespace
