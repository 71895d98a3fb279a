// What hosts read from the controller to build their parameter lists, preset
// menus and automation lanes, checked for consistency with itself rather than
// against a copy of the table.

#include <map>
#include <set>

#include "ConformanceSupport.h"
#include "params/SolenneParams.h"
#include "pluginterfaces/vst/ivstunits.h"

using namespace Steinberg;
using namespace Steinberg::Vst;
using namespace conformance;

namespace {

// Takes a snapshot of a fresh controller's parameter infos before each test, then holds it against
// the texts, the text entry, the units and the program lists the same controller gives. googletest
// builds a new fixture for each test, so SetUp fills infos in index order each time and the bodies
// loop over that copy, going back to the controller through c or instance. No test sets a
// parameter, and the comparison with the defaults depends on that.
struct Parameters : testing::Test {
    void SetUp() override {
        instance = makeController(host);
        // A fatal failure in SetUp makes googletest skip the test body, so the tests use instance
        // and c without checking them again.
        ASSERT_TRUE(instance);
        c = instance->controller();
        for (int32 i = 0; i < c->getParameterCount(); ++i) {
            ParameterInfo info{};
            ASSERT_EQ(c->getParameterInfo(i, info), kResultOk) << i;
            infos.push_back(info);
        }
    }
    // Declared before instance and so destroyed after it: the controller made with this handler
    // goes first.
    vsthost::RecordingComponentHandler host;
    std::unique_ptr<vsthost::ControllerInstance> instance;
    IEditController* c = nullptr;
    std::vector<ParameterInfo> infos;
};

TEST_F(Parameters, InfosAreConsistent) {
    ASSERT_FALSE(infos.empty());

    std::set<ParamID> ids;
    int programChanges = 0;
    int reported = 0;
    for (const ParameterInfo& info : infos) {
        const std::string title = vsthost::toUtf8(info.title, 128);
        SCOPED_TRACE(title);
        // insert gives false in second when the id is already in the set. Gaps between ids are
        // fine, only repeats fail.
        EXPECT_TRUE(ids.insert(info.id).second) << "id " << info.id << " twice";
        EXPECT_FALSE(title.empty());
        EXPECT_GE(info.defaultNormalizedValue, 0.0);
        EXPECT_LE(info.defaultNormalizedValue, 1.0);
        EXPECT_GE(info.stepCount, 0);
        EXPECT_EQ(c->getParamNormalized(info.id), info.defaultNormalizedValue)
            << "a fresh controller is at its defaults";
        if (info.flags & ParameterInfo::kIsList) {
            EXPECT_GT(info.stepCount, 0) << "a list without steps";
        }
        if (info.flags & ParameterInfo::kIsProgramChange) {
            ++programChanges;
            EXPECT_TRUE(info.flags & ParameterInfo::kIsList) << "a program change is shown as a list";
            EXPECT_GT(info.stepCount, 0);
        }
        if (info.flags & ParameterInfo::kIsReadOnly) {
            // What the plug-in reports: nobody automates it.
            ++reported;
            EXPECT_EQ(info.id, static_cast<ParamID>(quorelle::solenne::kPreDelayInUse));
            EXPECT_FALSE(info.flags & ParameterInfo::kCanAutomate);
        }
    }
    EXPECT_EQ(programChanges, 1);
    EXPECT_EQ(reported, 1) << "every other parameter is the user's";

    // Indices outside the list are refused, not answered with some parameter
    // (and no exception may cross the interface).
    ParameterInfo unused{};
    // The first index past the end and the one before the start; any result but kResultOk counts
    // as a refusal.
    EXPECT_NE(c->getParameterInfo(static_cast<int32>(infos.size()), unused), kResultOk);
    EXPECT_NE(c->getParameterInfo(-1, unused), kResultOk);
}

// A stepped parameter shows one text per step, all different; text entry of
// a step's number selects that step. A continuous one shows a text that,
// entered back, shows the same text again.
TEST_F(Parameters, DisplayTextsMatchTheStepsAndSurviveTextEntry) {
    for (const ParameterInfo& info : infos) {
        SCOPED_TRACE(vsthost::toUtf8(info.title, 128));
        if (info.stepCount > 0) {
            std::set<std::string> texts;
            // stepCount counts the steps between values, so there is one value more and the loop
            // includes its upper end: a stepCount of 4 gives 0, 0.25, 0.5, 0.75 and 1.
            for (int32 k = 0; k <= info.stepCount; ++k) {
                const double v = static_cast<double>(k) / info.stepCount;
                const std::string text = instance->valueText(info.id, v);
                EXPECT_FALSE(text.empty()) << "step " << k;
                texts.insert(text);
                // A program change is left out of the number entry only; its text is already in
                // the set and still has to differ from the others.
                if (info.flags & ParameterInfo::kIsProgramChange) continue;
                double back = -1;
                ASSERT_TRUE(instance->valueFromText(info.id, std::to_string(k), back)) << "step " << k;
                EXPECT_EQ(instance->valueText(info.id, back), text) << "step " << k;
            }
            // The set keeps equal texts once, so two steps that read alike leave it short of
            // stepCount + 1.
            EXPECT_EQ(static_cast<int32>(texts.size()), info.stepCount + 1);
        } else {
            for (int k = 0; k <= 10; ++k) {
                const std::string text = instance->valueText(info.id, k / 10.0);
                // Starts outside the range, so a conversion that reports success without writing a
                // value fails the next check.
                double back = -1;
                ASSERT_TRUE(instance->valueFromText(info.id, text, back)) << text;
                EXPECT_GE(back, 0.0);
                EXPECT_LE(back, 1.0);
                // The texts are compared and not the values, because a displayed text may be
                // rounded: back need not equal k / 10.0, but it must show the same.
                EXPECT_EQ(instance->valueText(info.id, back), text);
            }
        }
    }
}

// Hosts find a unit's programs through the unit's program list and the
// program-change parameter through its unit: all of these must agree.
TEST_F(Parameters, UnitsAndProgramListsAgreeWithTheParameters) {
    IUnitInfo* units = instance->units();
    ASSERT_NE(units, nullptr);
    std::map<UnitID, UnitInfo> unitById;
    for (int32 i = 0; i < units->getUnitCount(); ++i) {
        UnitInfo unit{};
        ASSERT_EQ(units->getUnitInfo(i, unit), kResultTrue);
        EXPECT_TRUE(unitById.emplace(unit.id, unit).second) << "unit " << unit.id << " twice";
        EXPECT_FALSE(vsthost::toUtf8(unit.name, 128).empty());
    }
    ASSERT_EQ(unitById.count(kRootUnitId), 1u) << "no root unit";
    // A second pass, once the map is complete, since a parent may be listed after its child. The
    // root is exempt because it has no parent.
    for (const auto& [id, unit] : unitById)
        if (id != kRootUnitId) {
            EXPECT_EQ(unitById.count(unit.parentUnitId), 1u) << "unit " << id << " has no parent";
        }

    std::map<ProgramListID, ProgramListInfo> listById;
    for (int32 i = 0; i < units->getProgramListCount(); ++i) {
        ProgramListInfo list{};
        ASSERT_EQ(units->getProgramListInfo(i, list), kResultTrue);
        EXPECT_TRUE(listById.emplace(list.id, list).second);
    }
    for (const auto& [id, unit] : unitById)
        if (unit.programListId != kNoProgramListId) {
            EXPECT_EQ(listById.count(unit.programListId), 1u)
                << "unit " << id << " names a missing program list";
        }

    for (const ParameterInfo& info : infos) {
        EXPECT_EQ(unitById.count(info.unitId), 1u) << "parameter " << info.id << " is in a missing unit";
        if (!(info.flags & ParameterInfo::kIsProgramChange)) continue;
        const UnitInfo& unit = unitById[info.unitId];
        ASSERT_NE(unit.programListId, kNoProgramListId) << "the program change's unit has no program list";
        const ProgramListInfo& list = listById[unit.programListId];
        EXPECT_EQ(list.programCount, info.stepCount + 1);
        for (int32 k = 0; k < list.programCount; ++k) {
            String128 name{};
            ASSERT_EQ(units->getProgramName(list.id, k, name), kResultTrue);
            EXPECT_FALSE(vsthost::toUtf8(name, 128).empty());
            // Program k sits at k / stepCount: with 14 programs stepCount is 13, and the last one,
            // 13 / 13, is at 1.0.
            EXPECT_EQ(instance->valueText(info.id, static_cast<double>(k) / info.stepCount),
                      vsthost::toUtf8(name, 128))
                << "program " << k;
        }
        String128 name{};
        EXPECT_NE(units->getProgramName(list.id, list.programCount, name), kResultTrue);
        EXPECT_NE(units->getProgramName(list.id, -1, name), kResultTrue);
        // This needs an id that no list has, so a second list numbered one above this one would
        // break the check.
        EXPECT_NE(units->getProgramName(list.id + 1, 0, name), kResultTrue);
    }
    EXPECT_EQ(unitById.count(units->getSelectedUnit()), 1u);
}

}  // namespace
