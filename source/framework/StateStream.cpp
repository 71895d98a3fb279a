/*
 * Writes and reads the plug-in's state stream and works out which table rows a load sets to their
 * defaults. readState sets its flags as it passes each section, and firstRowToDefault uses them
 * with the stored count to tell a complete but shorter state from one that was cut off.
 */
#include "StateStream.h"

#include <algorithm>

#include "base/source/fstreamer.h"

namespace quorelle {

void writeState(Steinberg::IBStream* stream, const double* values, int32_t count, int32_t programIndex) {
    Steinberg::IBStreamer out(stream, kLittleEndian);
    out.writeInt32(kStateVersion);
    out.writeInt32(count);
    for (int32_t i = 0; i < count; ++i) out.writeDouble(values[i]);
    out.writeInt32(programIndex);
}

StateContents readState(Steinberg::IBStream* stream, int32_t keep) {
    StateContents contents;
    if (!stream) return contents;
    Steinberg::IBStreamer in(stream, kLittleEndian);
    Steinberg::int32 version = 0, count = 0;
    if (!in.readInt32(version) || !in.readInt32(count)) return contents;
    contents.headerRead = true;
    contents.version = version;
    contents.count = count;
    for (int32_t i = 0; i < count; ++i) {
        double value = 0.0;
        if (!in.readDouble(value)) return contents;
        // Values past keep are still read, because the program index comes after the last of them.
        if (i < keep) contents.values.push_back(value);
    }
    contents.valuesComplete = true;
    if (version >= 2) {
        Steinberg::int32 program = -1;
        if (in.readInt32(program)) {
            contents.hasProgramIndex = true;
            contents.programIndex = program;
        }
    }
    return contents;
}

int32_t firstRowToDefault(const StateContents& contents, int32_t rows, int32_t firstAddedRow) {
    if (!contents.headerRead || !contents.valuesComplete) return rows;
    // With 10 rows and firstAddedRow 8, a count of 6 gives 8 and a count of 9 gives 9; a count of
    // 12 is cut to 10, so no row is defaulted.
    const int32_t first = std::max(contents.count, firstAddedRow);
    return std::max<int32_t>(0, std::min(first, rows));
}

}  // namespace quorelle
