// The factory preset list.

#include <gtest/gtest.h>

#include <string>

#include "params/FactoryPresets.h"
#include "params/SolenneParams.h"

using namespace quorelle;
using namespace quorelle::solenne;

namespace {

// Pins the factory presets as fixed data: first names and order, then completeness and ranges,
// then particular numbers. The tests read the list that getFactoryPresetList() returns and look
// parameters up through value(), which scans a preset's (id, number) pairs and takes the first
// match. A missing id records a failure and yields 0.0, so a comparison with 0.0 may pass while
// the test as a whole still fails. Several tests address presets by position, which holds only
// while the order stays as the first test lists it.
double value(const FactoryPreset& preset, int32_t id) {
    for (const auto& [pid, v] : preset.settings)
        if (pid == id) return v;
    ADD_FAILURE() << preset.name << " lacks id " << id;
    return 0.0;
}

}  // namespace

TEST(FactoryPresets, FourteenNamedPresetsInProgramOrder) {
    const char* const names[] = {
        "[FP] Ambience 1",      "[FP] Ambience 2", "[FP] Bright Hall",   "[FP] Warm Hall",
        "[FP] Chamber",         "[FP] Drum Hall",  "[FP] Drum Room",     "[FP] Plate Wanna-Be",
        "[FP] Public Restroom", "[FP] Slap-Back",  "[FP] State Capitol", "[FP] Voice Over 1",
        "[FP] Voice Over 2",    "[FP] Wash",
    };
    const auto& list = getFactoryPresetList();
    // The loop below indexes names by the list's size, so a longer list must stop the test here.
    ASSERT_EQ(list.size(), 14u);
    for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i].name, names[i]);
    // The same address on a second call shows that the list is not rebuilt, so references to it
    // can be kept.
    EXPECT_EQ(&list, &getFactoryPresetList());
}

TEST(FactoryPresets, EveryPresetSetsEveryIdInAscendingOrderWithinRange) {
    for (const FactoryPreset& preset : getFactoryPresetList()) {
        SCOPED_TRACE(preset.name);
        // With the size fixed and id i required at position i, gaps, duplicates and a different
        // order are ruled out together.
        ASSERT_EQ(preset.settings.size(), static_cast<size_t>(kNumParams));
        for (int32_t i = 0; i < kNumParams; ++i) {
            const auto& [id, v] = preset.settings[static_cast<size_t>(i)];
            EXPECT_EQ(id, i);
            const ParamDescriptor& r = getParamDescriptors()[i];
            EXPECT_GE(v, r.minValue);
            EXPECT_LE(v, r.maxValue);
        }
        EXPECT_EQ(value(preset, kOutputLevelL), 0.0);
        EXPECT_EQ(value(preset, kOutputLevelR), 0.0);
        // The parameters after the first ten leave the presets' sound as it was.
        EXPECT_EQ(value(preset, kLowCut), 20.0);
        // High Cut rests at the top of its range and Low Cut at the bottom, the ends the parameter
        // table marks as off.
        EXPECT_EQ(value(preset, kHighCut), 20000.0);
        EXPECT_EQ(value(preset, kStereoWidth), 100.0);
        EXPECT_EQ(value(preset, kModulation), 0.0);
    }
}

TEST(FactoryPresets, DiffusionIsFullExceptDrumHallAndSlapBack) {
    for (const FactoryPreset& preset : getFactoryPresetList()) {
        // Names are matched exactly: a renamed Drum Hall would be expected to hold 100 and fail
        // with its 90.
        const double expected = preset.name == "[FP] Drum Hall"   ? 90.0
                                : preset.name == "[FP] Slap-Back" ? 60.0
                                                                  : 100.0;
        EXPECT_EQ(value(preset, kDiffusion), expected) << preset.name;
    }
}

TEST(FactoryPresets, SlapBackHasTheLongestPreDelayAndWashTheLongestReverbTime) {
    const auto& list = getFactoryPresetList();
    double maxPre = 0, maxTime = 0;
    for (const FactoryPreset& preset : list) {
        maxPre = std::max(maxPre, value(preset, kPreDelay));
        maxTime = std::max(maxTime, value(preset, kReverbTime));
    }
    EXPECT_EQ(value(list[9], kPreDelay), 120.0);
    // The maximum may be shared; a second preset at 120 ms would still pass.
    EXPECT_EQ(maxPre, 120.0);
    EXPECT_EQ(value(list[13], kReverbTime), 8.0);
    EXPECT_EQ(maxTime, 8.0);
}

TEST(FactoryPresets, WarmAndBrightHallDifferOnlyInBrightnessAndReverbTime) {
    const auto& list = getFactoryPresetList();
    const FactoryPreset& warm = list[3];
    const FactoryPreset& bright = list[2];
    for (int32_t id = 0; id < kNumParams; ++id) {
        const bool differs = value(warm, id) != value(bright, id);
        // Works both ways: the two named ids must differ and the others must be equal.
        EXPECT_EQ(differs, id == kBrightness || id == kReverbTime) << "id " << id;
    }
    EXPECT_EQ(value(warm, kBrightness), 5000.0);
    EXPECT_EQ(value(bright, kBrightness), 16000.0);
    EXPECT_EQ(value(warm, kReverbTime), 2.6);
    EXPECT_EQ(value(bright, kReverbTime), 2.8);
}

TEST(FactoryPresets, SpotValuesOfTheTable) {
    struct Spot {
        size_t index;
        // Indexed by id. The rows give fourteen numbers, and ids beyond those are
        // zero-initialized, so they are expected to be 0.
        double values[kNumParams];
    };
    const Spot spots[] = {
        {0, {20, 100, 12000, 2.5, 40, 30, 4, 0, 0, 0, 20, 20000, 100, 0}},
        {7, {5, 100, 18000, 2.0, 20, 45, 5, 1, 0, 0, 20, 20000, 100, 0}},
        {8, {15, 100, 8000, 3.0, 35, 50, 8, 8, 0, 0, 20, 20000, 100, 0}},
        {10, {40, 100, 11000, 5.0, 40, 50, 9, 10, 0, 0, 20, 20000, 100, 0}},
        {12, {30, 100, 10000, 1.8, 40, 28, 4, 0, 0, 0, 20, 20000, 100, 0}},
    };
    for (const Spot& s : spots)
        for (int32_t id = 0; id < kNumParams; ++id)
            EXPECT_EQ(value(getFactoryPresetList()[s.index], id), s.values[id]) << s.index << "/" << id;
}
