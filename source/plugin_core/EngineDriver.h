#pragma once
// What every plug-in format does to an engine each block, whatever its host
// API: keep the plain value of every parameter in table order, hand the
// engine the values that changed since it last received them, and run it
// once over the block. No plug-in API is known here; each format's adapter
// turns its host's values and buffers into these calls.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "params/ParamDescriptor.h"
#include "reverb/QrDspEngine.h"

namespace quorelle {

/// The plain values of a parameter table and the per-block calls on an
/// engine. Only the constructor allocates; everything else is real-time safe.
/// Not thread-safe: one thread at a time, normally the audio thread.
class EngineDriver {
public:
    /// Copies `count` rows (none when count <= 0) and sets every value to its
    /// row's default, all of them still to be handed over (an engine's own
    /// starting values need not be the table's).
    EngineDriver(const ParamDescriptor* rows, int32_t count);

    int32_t size() const { return static_cast<int32_t>(rows_.size()); }
    /// Row `index`; index must lie in [0, size()).
    const ParamDescriptor& row(int32_t index) const { return rows_[static_cast<size_t>(index)]; }

    /// Stores the plain value of row `index`, limited to [minValue, maxValue];
    /// a value that is not a number stores the row's default. An index outside
    /// the table is ignored. A stored value with other bits than before is
    /// handed over at the next push.
    void setPlain(int32_t index, double plain) {
        if (index < 0 || index >= size()) return;
        const ParamDescriptor& r = rows_[static_cast<size_t>(index)];
        // A value in range is stored exactly as given, so that every format
        // hands the engine the same bits for the same value.
        double value = plain;
        if (std::isnan(value)) {
            value = r.defaultValue;
        } else if (value < r.minValue) {
            value = r.minValue;
        } else if (value > r.maxValue) {
            value = r.maxValue;
        }
        double& stored = values_[static_cast<size_t>(index)];
        if (std::memcmp(&stored, &value, sizeof value) != 0) {
            stored = value;
            changed_[static_cast<size_t>(index)] = 1;
            anyChanged_ = true;
        }
    }
    /// The stored value of row `index`; 0 for an index outside the table.
    double plain(int32_t index) const;

    /// Marks every value to be handed over at the next push, changed or not
    /// (after a state load or a program change).
    void markAllChanged();
    /// Hands the engine the values that changed since it last received them,
    /// by id in table order; nothing when none did.
    void pushChanged(QrDspEngine& engine) {
        if (anyChanged_) pushMarked(engine);
    }
    /// One engine call over `numFrames`; none at all when numFrames <= 0.
    /// Answers whether the engine ran. Inputs and outputs may share memory
    /// as the engine's process allows.
    static bool process(QrDspEngine& engine, const float* inL, const float* inR, float* outL, float* outR,
                        int32_t numFrames) {
        if (numFrames <= 0) return false;
        engine.process(inL, inR, outL, outR, numFrames);
        return true;
    }
    /// A whole block: pushChanged, then process. Answers whether the engine ran.
    bool runBlock(QrDspEngine& engine, const float* inL, const float* inR, float* outL, float* outR,
                  int32_t numFrames) {
        pushChanged(engine);
        return process(engine, inL, inR, outL, outR, numFrames);
    }

private:
    void pushMarked(QrDspEngine& engine);

    std::vector<ParamDescriptor> rows_;
    std::vector<double> values_;
    std::vector<unsigned char> changed_;  ///< by row: to be handed over at the next push
    bool anyChanged_ = false;
};

}  // namespace quorelle
