#pragma once
// The fourteen factory presets. A preset's list position is its program index.

#include <vector>

#include "params/FactoryPreset.h"

namespace quorelle {
namespace solenne {

/// Built once when the module loads; never changed afterwards.
const std::vector<FactoryPreset>& getFactoryPresetList();

}  // namespace solenne
}  // namespace quorelle
