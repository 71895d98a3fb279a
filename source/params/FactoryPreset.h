#pragma once
// A factory preset: a name and the plain values it sets.

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace quorelle {

/// One preset: its program name and (parameter id, plain value) pairs, in the order they are applied.
struct FactoryPreset {
    std::string name;
    std::vector<std::pair<int32_t, double>> settings;
};

/// Id of the factory program list and of its program-change parameter.
constexpr uint32_t kFactoryProgramListId = 0x7fff0000;

/// The program a normalized program-change value selects among `count`
/// presets: (count - 1) x value rounded half away from zero; -1 when that is
/// no valid index (or there are no presets).
inline int32_t programIndexFor(double value, int32_t count) {
    if (count <= 0) return -1;
    if (count == 1) return 0;
    const double k = std::round((count - 1) * value);
    return k >= 0.0 && k < count ? static_cast<int32_t>(k) : -1;
}

}  // namespace quorelle
