/*
 * Turns normalized values into display text and typed text back into normalized values by way of
 * the parameter table; the table of reported values serves only as a fallback for display.
 */
#include "framework_editor/QrParameterHost.h"

#include "params/ValueText.h"

namespace quorelle {

std::string QrParameterHost::text(int32_t id, double normalized) const {
    if (has(id)) return table.formatValue(static_cast<uint32_t>(id), normalized);
    if (reportedRow(id)) return reportedTable->formatValue(static_cast<uint32_t>(id), normalized);
    return std::string();
}

double QrParameterHost::defaultNormalized(int32_t id) const {
    if (!has(id)) return -1.0;
    // find cannot answer null here: has() has just found this id, and it turns down negative ids
    // before the cast to unsigned.
    const ParamDescriptor& row = *table.find(static_cast<uint32_t>(id));
    return toNormalized(row, row.defaultValue);
}

QrParameterHost::TypedValue QrParameterHost::readText(int32_t id, const std::string& text) const {
    TypedValue result;
    if (!has(id)) return result;
    const ParamDescriptor& row = *table.find(static_cast<uint32_t>(id));
    const ValueReading reading = readValue(row, text);
    if (!reading.ok) {
        // ok stays false and normalized stays 0, so callers must look at ok first.
        result.brief = reading.brief;
        return result;
    }
    result.ok = true;
    result.normalized = toNormalized(row, reading.plain);
    return result;
}

}  // namespace quorelle
