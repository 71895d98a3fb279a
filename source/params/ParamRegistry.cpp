/*
 * Converts parameter values between the host's 0 to 1 scale and plain units, finds rows by id and
 * builds display text. The row's kind picks the mapping, and toPlain and toNormalized mirror each
 * other kind by kind, so a change to one mapping needs the matching change in the other.
 * formatValue finds the row, converts with toPlain and checks isOffEnd before it prints a number.
 * Lookups go from id to index through a map, then to the registry's own row copies; the
 * constructor fills both.
 */
#include "ParamRegistry.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "ValueText.h"

namespace quorelle {
namespace {

// Nearest whole number, halves away from zero.
double nearest(double x) { return std::round(x); }

// The argument order matters: for NaN the comparison inside std::min fails and its first argument
// comes back, so NaN turns into 1.0 instead of passing through.
double clamp01(double x) { return x < 0.0 ? 0.0 : std::min(1.0, x); }

struct LogRange {
    double lo;
    double hi;
};

// Logarithmic rows map from a positive lower end to an upper end above it.
LogRange logRange(const ParamDescriptor& row) {
    // A lower end of zero or less has no usable ratio or logarithm, so 1e-6 replaces it. An upper
    // end not above lo becomes ten times lo, which keeps log(hi / lo) above zero for the division
    // in toNormalized.
    const double lo = row.minValue > 0.0 ? row.minValue : 1e-6;
    const double hi = row.maxValue > lo ? row.maxValue : lo * 10.0;
    return {lo, hi};
}

}  // namespace

double toPlain(const ParamDescriptor& row, double normalized) {
    const double p = normalized < 0.0 ? 0.0 : std::min(1.0, normalized);
    switch (row.kind) {
        case kLinear:
            return row.minValue + (row.maxValue - row.minValue) * p;
        case kLogarithmic: {
            const LogRange r = logRange(row);
            // For Low Cut, 20 to 1000 Hz, a normalized 0.5 gives 20 * sqrt(50), about 141.4 Hz,
            // where a straight line would give 510.
            return r.lo * std::pow(r.hi / r.lo, p);
        }
        case kStepped:
            // Rounding gives the two end steps half the share of an inner one: over 0 to 10, step
            // 0 ends at 0.05 and step 1 runs from there to 0.15.
            return row.minValue + nearest((row.maxValue - row.minValue) * p);
        case kToggle:
            return p >= 0.5 ? row.maxValue : row.minValue;
        default:
            return row.minValue;
    }
}

double toNormalized(const ParamDescriptor& row, double x) {
    switch (row.kind) {
        case kLinear:
        case kToggle:
            // A row without a range would divide by zero. Toggles are not snapped here; toPlain
            // decides at 0.5.
            if (row.maxValue == row.minValue) return 0.0;
            return clamp01((x - row.minValue) / (row.maxValue - row.minValue));
        case kLogarithmic: {
            const LogRange r = logRange(row);
            // The max sends zero and negative input to the lower end, so log never sees an
            // argument outside its domain.
            return clamp01(std::log(std::max(x, r.lo) / r.lo) / std::log(r.hi / r.lo));
        }
        case kStepped: {
            const double span = row.maxValue - row.minValue;
            if (span <= 0.0) return 0.0;
            // Snaps before scaling: 3.4 in a range of 0 to 10 becomes 3, then 0.3.
            return clamp01(nearest(x - row.minValue) / span);
        }
        default:
            return 0.0;
    }
}

ParamRegistry::ParamRegistry(const ParamDescriptor* rows, int32_t count) {
    const int32_t n = std::max<int32_t>(0, count);
    rows_.reserve(static_cast<size_t>(n));
    indexById_.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        // Assignment rather than emplace is what lets a later row take over a shared id.
        indexById_[rows[i].id] = i;
        rows_.push_back(rows[i]);
    }
}

const ParamDescriptor* ParamRegistry::find(uint32_t id) const {
    const int32_t i = indexOf(id);
    return i < 0 ? nullptr : &rows_[static_cast<size_t>(i)];
}

int32_t ParamRegistry::indexOf(uint32_t id) const {
    const auto it = indexById_.find(id);
    return it == indexById_.end() ? -1 : it->second;
}

}  // namespace quorelle

namespace quorelle {

int32_t listEntryIndex(const ParamDescriptor& row, const char* text) {
    if (row.kind != kStepped || !row.listStrings || !text) return -1;
    while (*text == ' ' || *text == '\t') ++text;
    size_t length = std::strlen(text);
    while (length > 0 && (text[length - 1] == ' ' || text[length - 1] == '\t')) --length;
    for (int32_t i = 0; i < row.listCount; ++i) {
        const char* entry = row.listStrings[i];
        // Equal length is checked first so that the loop below can index both texts. Spaces inside
        // count: "30ms" does not find "30 ms".
        if (!entry || std::strlen(entry) != length) continue;
        size_t k = 0;
        while (k < length && std::tolower(static_cast<unsigned char>(entry[k])) ==
                                 std::tolower(static_cast<unsigned char>(text[k])))
            ++k;
        if (k == length) return i;
    }
    return -1;
}

bool isOffEnd(const ParamDescriptor& row, double normalized) {
    if (row.kind != kLinear && row.kind != kLogarithmic) return false;
    const double n = normalized < 0.0 ? 0.0 : std::min(1.0, normalized);
    switch (row.offEnd) {
        case kOffAtMin:
            return n <= 0.0;
        case kOffAtMax:
            return n >= 1.0;
        default:
            return false;
    }
}

std::string ParamRegistry::formatValue(uint32_t id, double normalized) const {
    const ParamDescriptor* row = find(id);
    if (!row) return std::string();
    const double n = normalized < 0.0 ? 0.0 : std::min(1.0, normalized);
    const double plain = toPlain(*row, n);
    // Numbers always take a full stop, whatever locale the host has set.
    std::string result;
    switch (row->kind) {
        case kStepped: {
            // The rounded plain value serves directly as the list index, which fits list rows
            // whose minValue is 0.
            const auto index = static_cast<int32_t>(plain + 0.5);
            if (row->listStrings && index >= 0 && index < row->listCount) {
                result = row->listStrings[index];
            } else {
                result = formatFixed(plain, 0);
            }
            break;
        }
        case kToggle:
            result = plain >= 0.5 ? "On" : "Off";
            break;
        default: {
            // Returns at once, so the units below are not appended to "Off".
            if (isOffEnd(*row, n)) return "Off";
            const int32_t decimals = plain >= 1000.0 ? 0 : plain >= 100.0 ? 1 : plain >= 1.0 ? 2 : 3;
            result = formatFixed(plain, decimals);
            break;
        }
    }
    if (row->units && row->units[0] != '\0') {
        result += ' ';
        result += row->units;
    }
    return result;
}

}  // namespace quorelle
