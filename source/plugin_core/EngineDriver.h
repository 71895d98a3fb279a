#pragma once
// What every plug-in format does to an engine each block, whatever its host
// API: keep the plain value of every parameter in table order, hand them all
// to the engine before the block and run the engine once over the block. No
// plug-in API is known here; each format's adapter turns its host's values
// and buffers into these calls.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "params/ParamDescriptor.h"
#include "reverb/QrDspEngine.h"

namespace quorelle {

/// The plain values of a parameter table and the per-block calls on an
/// engine. Only the constructor allocates; everything else is real-time safe.
/// Not thread-safe: one thread at a time, normally the audio thread.
class EngineDriver {
public:
    /// Copies `count` rows (none when count <= 0) and sets every value to its row's default.
    EngineDriver(const ParamDescriptor* rows, int32_t count);

    int32_t size() const { return static_cast<int32_t>(rows_.size()); }
    /// Row `index`; index must lie in [0, size()).
    const ParamDescriptor& row(int32_t index) const { return rows_[static_cast<size_t>(index)]; }

    /// Stores the plain value of row `index`, limited to [minValue, maxValue];
    /// a value that is not a number stores the row's default. An index outside
    /// the table is ignored.
    void setPlain(int32_t index, double plain);
    /// The stored value of row `index`; 0 for an index outside the table.
    double plain(int32_t index) const;

    /// Hands every stored value to `engine` in table order (by id).
    void pushAll(QrDspEngine& engine) const;
    /// One engine call over `numFrames`; none at all when numFrames <= 0.
    /// Answers whether the engine ran. Inputs and outputs may share memory
    /// as the engine's process allows.
    static bool process(QrDspEngine& engine, const float* inL, const float* inR, float* outL, float* outR,
                        int32_t numFrames);
    /// A whole block: pushAll, then process. Answers whether the engine ran.
    bool runBlock(QrDspEngine& engine, const float* inL, const float* inR, float* outL, float* outR,
                  int32_t numFrames) const;

private:
    std::vector<ParamDescriptor> rows_;
    std::vector<double> values_;
};

}  // namespace quorelle
