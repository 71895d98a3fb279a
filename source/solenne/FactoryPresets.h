#pragma once
// The fourteen factory presets. A preset's list position is its program index.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace quorelle {

/// One preset: a name and the plain values it sets, in the order they are applied.
struct FactoryPreset {
    std::string name;
    std::vector<std::pair<int32_t, double>> settings;
};

namespace solenne {

/// Built once when the module loads; never changed afterwards.
const std::vector<FactoryPreset>& getFactoryPresetList();

}  // namespace solenne
}  // namespace quorelle
