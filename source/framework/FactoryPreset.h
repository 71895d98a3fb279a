#pragma once
// A factory preset: a name and the plain values it sets.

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

}  // namespace quorelle
