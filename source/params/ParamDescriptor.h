#pragma once
// One row of a plug-in's parameter table: the single description of a
// parameter that processor, controller and editor all work from.

#include <cstdint>

namespace quorelle {

/// How a normalized value (0 to 1) maps to a plain value.
enum ParamKind : int32_t {
    kLinear = 0,       ///< straight line from minValue to maxValue
    kLogarithmic = 1,  ///< equal ratios per equal normalized step
    kStepped = 2,      ///< whole steps, optionally named by listStrings
    kToggle = 3,       ///< two states, minValue and maxValue
};

/// Which end of a continuous row stands for "the effect is off": that end is
/// shown as "Off" (without the units) and "off" typed in any letter case
/// selects it.
enum OffEnd : int32_t {
    kNoOffEnd = 0,
    kOffAtMin = 1,  ///< minValue
    kOffAtMax = 2,  ///< maxValue
};

/// The host flags of a value the plug-in reports and nobody sets: read-only,
/// not automatable (the VST3 read-only flag's bit).
constexpr int32_t kReportedValueFlags = 1 << 1;

/// A parameter row. Owns nothing: every text is a static constant.
struct ParamDescriptor {
    uint32_t id = 0;
    const char* name = "";
    const char* units = "";  ///< empty text, never null, when there is no unit
    double minValue = 0.0;
    double maxValue = 1.0;
    double defaultValue = 0.0;
    int32_t kind = 0;       ///< a ParamKind; any other value maps everything to minValue
    int32_t listCount = 0;  ///< entries in listStrings, 0 without a list
    int32_t flags = 0;      ///< host parameter flags; 0 stands for "can automate"
    const char* const* listStrings = nullptr;
    int32_t offEnd = kNoOffEnd;  ///< an OffEnd; only kLinear and kLogarithmic rows have one

    constexpr ParamDescriptor() = default;
    constexpr ParamDescriptor(uint32_t id_, const char* name_, const char* units_, double min_, double max_,
                              double default_, int32_t kind_, int32_t listCount_,
                              const char* const* listStrings_, int32_t offEnd_ = kNoOffEnd)
        : id(id_),
          name(name_),
          units(units_),
          minValue(min_),
          maxValue(max_),
          defaultValue(default_),
          kind(kind_),
          listCount(listCount_),
          flags(0),
          listStrings(listStrings_),
          offEnd(offEnd_) {}
};

}  // namespace quorelle
