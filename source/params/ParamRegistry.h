#pragma once
// A plug-in's own copy of its parameter table, with lookup by id and the
// conversions between the host's normalized values and plain values.

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "ParamDescriptor.h"

namespace quorelle {

/// Normalized value (clamped to 0..1) to the plain value of a row.
double toPlain(const ParamDescriptor& row, double normalized);
/// Plain value to a normalized value in [0, 1]; clamps and snaps as the row's kind says.
double toNormalized(const ParamDescriptor& row, double plain);
/// The index of the list entry of a stepped row that `text` names (any letter
/// case, spaces around it ignored), or -1.
int32_t listEntryIndex(const ParamDescriptor& row, const char* text);
/// Whether a normalized value (clamped to 0..1) is at the row's "Off" end;
/// never for a row without one.
bool isOffEnd(const ParamDescriptor& row, double normalized);

/// Rows in table order plus an id -> index map. Built once, then read-only:
/// lookups neither allocate nor lock, so the audio thread may use them.
class ParamRegistry {
public:
    /// Copies `count` rows. When two rows share an id the later one wins the lookup;
    /// both stay in the ordered rows.
    ParamRegistry(const ParamDescriptor* rows, int32_t count);

    /// The row with this id, or nullptr.
    const ParamDescriptor* find(uint32_t id) const;
    /// Table index of the row with this id, or -1.
    int32_t indexOf(uint32_t id) const;

    /// Display text of a normalized value: list entry, On/Off, "Off" at a row's
    /// off end, or the plain value with as many decimals as its size calls for,
    /// then a space and the units.
    /// Empty for an id not in the table.
    std::string formatValue(uint32_t id, double normalized) const;

    int32_t size() const { return static_cast<int32_t>(rows_.size()); }
    const ParamDescriptor& at(int32_t index) const { return rows_[static_cast<size_t>(index)]; }
    const std::vector<ParamDescriptor>& rows() const { return rows_; }

private:
    std::vector<ParamDescriptor> rows_;
    std::unordered_map<uint32_t, int32_t> indexById_;
};

}  // namespace quorelle
