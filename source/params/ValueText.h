#pragma once
// Values as people type and read them: a number in the display's own fixed
// format, whatever the process's locale, and a typed number with an optional
// unit of the parameter's quantity.
//
// Reading takes, after optional spaces:
// - for a list row, one of its entries by name (any letter case and spacing),
//   or the entry's index as a number without a unit;
// - for a row with an off end, "off" (any letter case) for that end;
// - otherwise a number (a full stop as the decimal separator, or a comma
//   where it can only be one: "2,5", but not "1,000", which could be a
//   thousands separator) and optionally a unit of the row's quantity:
//   ms or s for times, Hz or kHz for frequencies, dB for levels, % for
//   percentages (any letter case, space before it optional). Without a unit
//   the number is in the row's own unit.
// Anything else (a unit of another quantity, text after the number, no number,
// not a finite number) is refused, with the reason.

#include <cstdint>
#include <string>

#include "ParamDescriptor.h"

namespace quorelle {

/// `value` with exactly `decimals` digits after a full stop ("%.*f" in the C
/// locale, whatever the process's locale is).
std::string formatFixed(double value, int32_t decimals);

/// What reading a typed text for a row gave.
struct ValueReading {
    bool ok = false;
    double plain = 0.0;  ///< in the row's own unit (a list's entry number); not clamped to its range
    std::string why;     ///< when refused: a sentence for a message
    std::string brief;   ///< when refused: a few words for a small label
};

ValueReading readValue(const ParamDescriptor& row, const std::string& text);

}  // namespace quorelle
