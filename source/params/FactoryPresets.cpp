#include "FactoryPresets.h"

#include "SolenneParams.h"

namespace quorelle {
namespace solenne {
namespace {

// Plain values of the first ten rows in table order: PreDelay ms, Diffusion %,
// Brightness Hz, ReverbTime s, Early/Late %, MasterMix %, Room Size index,
// ER Spread index, Output L dB, Output R dB. Every preset sets the rows after
// them too, at their defaults (Low Cut and High Cut off, Width 100 %,
// Modulation off), where they leave the sound as it is.
struct PresetRow {
    const char* name;
    double values[kNumDesignParams];
};

const PresetRow kRows[] = {
    {"[FP] Ambience 1", {20, 100, 12000, 2.5, 40, 30, 4, 0, 0, 0}},
    {"[FP] Ambience 2", {30, 100, 9000, 3.5, 30, 35, 6, 0, 0, 0}},
    {"[FP] Bright Hall", {25, 100, 16000, 2.8, 45, 45, 7, 5, 0, 0}},
    {"[FP] Warm Hall", {25, 100, 5000, 2.6, 45, 45, 7, 5, 0, 0}},
    {"[FP] Chamber", {15, 100, 10000, 1.6, 55, 40, 4, 3, 0, 0}},
    {"[FP] Drum Hall", {20, 90, 12000, 2.2, 50, 40, 6, 4, 0, 0}},
    {"[FP] Drum Room", {10, 100, 14000, 0.9, 60, 35, 2, 2, 0, 0}},
    {"[FP] Plate Wanna-Be", {5, 100, 18000, 2.0, 20, 45, 5, 1, 0, 0}},
    {"[FP] Public Restroom", {15, 100, 8000, 3.0, 35, 50, 8, 8, 0, 0}},
    {"[FP] Slap-Back", {120, 60, 12000, 0.6, 70, 35, 1, 0, 0, 0}},
    {"[FP] State Capitol", {40, 100, 11000, 5.0, 40, 50, 9, 10, 0, 0}},
    {"[FP] Voice Over 1", {20, 100, 12000, 1.4, 45, 25, 3, 0, 0, 0}},
    {"[FP] Voice Over 2", {30, 100, 10000, 1.8, 40, 28, 4, 0, 0, 0}},
    {"[FP] Wash", {60, 100, 9000, 8.0, 25, 60, 9, 0, 0, 0}},
};

std::vector<FactoryPreset> buildList() {
    std::vector<FactoryPreset> list;
    list.reserve(sizeof(kRows) / sizeof(kRows[0]));
    const ParamDescriptor* rows = getParamDescriptors();
    for (const PresetRow& row : kRows) {
        FactoryPreset preset{row.name, {}};
        for (int32_t id = 0; id < kNumParams; ++id)
            preset.settings.emplace_back(id, id < kNumDesignParams ? row.values[id] : rows[id].defaultValue);
        list.push_back(std::move(preset));
    }
    return list;
}

}  // namespace

const std::vector<FactoryPreset>& getFactoryPresetList() {
    static const std::vector<FactoryPreset> list = buildList();
    return list;
}

namespace {
// Build the list while the module loads, before any controller exists.
const std::vector<FactoryPreset>& kBuiltAtLoad = getFactoryPresetList();
}  // namespace

}  // namespace solenne
}  // namespace quorelle
