#pragma once
// The one definition of the state stream that processor and controller share:
//   int32 version (2 is written), int32 count, count x float64 plain values in
//   table order, int32 program index (present from version 2 on),
// all little-endian, no padding.

#include <cstdint>
#include <vector>

#include "pluginterfaces/base/ibstream.h"

namespace quorelle {

constexpr int32_t kStateVersion = 2;

/// What a read got from a stream, up to where it ended.
struct StateContents {
    bool headerRead = false;      ///< version and count were read
    bool valuesComplete = false;  ///< every announced value was read
    int32_t version = 0;
    int32_t count = 0;
    /// The values read, at most `keep` of them (the rest are read and dropped).
    std::vector<double> values;
    bool hasProgramIndex = false;
    int32_t programIndex = -1;
};

/// Writes a state; the results of the individual writes are not checked.
void writeState(Steinberg::IBStream* stream, const double* values, int32_t count, int32_t programIndex);

/// Reads a state, keeping the first `keep` values. Stops at the first failed read;
/// the contents say how far it got. A negative count reads no values.
StateContents readState(Steinberg::IBStream* stream, int32_t keep);

/// The first of `rows` table rows that a load of `contents` sets to its
/// default. Rows from `firstAddedRow` on came after the state's first layout:
/// a complete state that holds fewer values was written before them and
/// leaves them at their defaults, from max(count, firstAddedRow) on. Earlier
/// rows that a state lacks keep their values, and so does every row when the
/// stream ended early (answers `rows` then: none).
int32_t firstRowToDefault(const StateContents& contents, int32_t rows, int32_t firstAddedRow);

}  // namespace quorelle
