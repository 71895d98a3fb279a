#include "EngineDriver.h"

#include <cmath>

namespace quorelle {

EngineDriver::EngineDriver(const ParamDescriptor* rows, int32_t count) {
    if (!rows || count <= 0) return;
    rows_.assign(rows, rows + count);
    values_.reserve(rows_.size());
    for (const ParamDescriptor& row : rows_) values_.push_back(row.defaultValue);
}

void EngineDriver::setPlain(int32_t index, double plain) {
    if (index < 0 || index >= size()) return;
    const ParamDescriptor& r = row(index);
    // A value in range is stored exactly as given, so that every format hands
    // the engine the same bits for the same value.
    double value = plain;
    if (std::isnan(value)) {
        value = r.defaultValue;
    } else if (value < r.minValue) {
        value = r.minValue;
    } else if (value > r.maxValue) {
        value = r.maxValue;
    }
    values_[static_cast<size_t>(index)] = value;
}

double EngineDriver::plain(int32_t index) const {
    return index < 0 || index >= size() ? 0.0 : values_[static_cast<size_t>(index)];
}

void EngineDriver::pushAll(QrDspEngine& engine) const {
    for (size_t i = 0; i < rows_.size(); ++i) engine.setParameter(rows_[i].id, values_[i]);
}

bool EngineDriver::process(QrDspEngine& engine, const float* inL, const float* inR, float* outL, float* outR,
                           int32_t numFrames) {
    if (numFrames <= 0) return false;
    engine.process(inL, inR, outL, outR, numFrames);
    return true;
}

bool EngineDriver::runBlock(QrDspEngine& engine, const float* inL, const float* inR, float* outL, float* outR,
                            int32_t numFrames) const {
    pushAll(engine);
    return process(engine, inL, inR, outL, outR, numFrames);
}

}  // namespace quorelle
