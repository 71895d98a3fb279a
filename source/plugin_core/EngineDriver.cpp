/*
 * Fills the value table and hands marked rows to the engine; anyChanged_ sums up the per-row marks
 * so an unchanged block skips the scan.
 */
#include "EngineDriver.h"

namespace quorelle {

EngineDriver::EngineDriver(const ParamDescriptor* rows, int32_t count) {
    // A null table leaves size() at 0, so every index is out of range.
    if (!rows || count <= 0) return;
    rows_.assign(rows, rows + count);
    values_.reserve(rows_.size());
    for (const ParamDescriptor& row : rows_) values_.push_back(row.defaultValue);
    changed_.assign(rows_.size(), 1);
    anyChanged_ = true;
}

double EngineDriver::plain(int32_t index) const {
    return index < 0 || index >= size() ? 0.0 : values_[static_cast<size_t>(index)];
}

void EngineDriver::markAllChanged() {
    for (unsigned char& c : changed_) c = 1;
    anyChanged_ = !changed_.empty();
}

void EngineDriver::pushMarked(QrDspEngine& engine) {
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (!changed_[i]) continue;
        changed_[i] = 0;
        engine.setParameter(rows_[i].id, values_[i]);
    }
    // The loop has cleared every mark, so the flag may drop too.
    anyChanged_ = false;
}

}  // namespace quorelle
