/*
 * Prints numbers independently of the locale and reads typed text into a plain value for one
 * parameter row. readValue tries words first (list entries, On and Off, the off end), then scans a
 * number by hand, then interprets what follows it as a unit. The order matters, since an entry
 * such as "30 ms" would otherwise be taken for a number with a unit. Each exit goes through accept
 * or refuse, so a result carries either a value or the two texts that explain the refusal.
 */
#include "ValueText.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <system_error>

namespace quorelle {
namespace {

enum class Quantity { kNone, kTime, kFrequency, kLevel, kPercent };

struct Unit {
    const char* name;  ///< lower case
    Quantity quantity;
    double scale;  ///< in the quantity's base unit (s, Hz, dB, %)
};

// Names must be lower case, since findUnit lowers only the text it is given. Scales matter only
// relative to others of the same quantity.
constexpr Unit kUnits[] = {
    {"ms", Quantity::kTime, 0.001},        {"s", Quantity::kTime, 1.0},   {"hz", Quantity::kFrequency, 1.0},
    {"khz", Quantity::kFrequency, 1000.0}, {"db", Quantity::kLevel, 1.0}, {"%", Quantity::kPercent, 1.0},
};

std::string lower(const std::string& text) {
    std::string out = text;
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string trim(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return text.substr(begin, end - begin);
}

// Letters in lower case, spaces left out: "30MS" and "30 ms" are the same entry.
std::string loose(const std::string& text) {
    std::string out;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c)))
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Gives nullptr for unknown and for empty text; readValue relies on the latter to recognise a row
// without units.
const Unit* findUnit(const std::string& text) {
    const std::string key = lower(text);
    for (const Unit& unit : kUnits)
        if (key == unit.name) return &unit;
    return nullptr;
}

const char* quantityName(Quantity q) {
    switch (q) {
        case Quantity::kTime:
            return "time";
        case Quantity::kFrequency:
            return "frequency";
        case Quantity::kLevel:
            return "level";
        case Quantity::kPercent:
            return "percentage";
        default:
            return "value";
    }
}

const char* unitsOf(Quantity q) {
    switch (q) {
        case Quantity::kTime:
            return "ms or s";
        case Quantity::kFrequency:
            return "Hz or kHz";
        case Quantity::kLevel:
            return "dB";
        case Quantity::kPercent:
            return "%";
        default:
            return "no unit";
    }
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Leaves ok false and plain 0, so callers must check ok before they use the value.
ValueReading refuse(std::string why, std::string brief) {
    ValueReading reading;
    reading.why = std::move(why);
    reading.brief = std::move(brief);
    return reading;
}

ValueReading accept(double plain) {
    ValueReading reading;
    reading.ok = true;
    reading.plain = plain;
    return reading;
}

}  // namespace

std::string formatFixed(double value, int32_t decimals) {
    // std::to_chars never looks at the locale; wide enough for any double.
    char text[400];
    const auto result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals < 0 ? 0 : decimals);
    // The largest doubles have 309 digits before the point; a decimals count that overruns the
    // buffer yields empty text, not a truncated number.
    if (result.ec != std::errc()) return std::string();
    // to_chars writes no terminating zero, so the end comes from result.ptr.
    return std::string(text, result.ptr);
}

ValueReading readValue(const ParamDescriptor& row, const std::string& text) {
    const std::string name = row.name ? row.name : "";
    const std::string t = trim(text);
    if (t.empty()) return refuse("no value given for " + name, "no value");
    const bool isList = row.kind == kStepped && row.listStrings && row.listCount > 0;
    if (isList) {
        // Names win over numbers. For Early Reflection Spread, "50ms" matches entry 3 here, while
        // a bare "3" reaches the same entry through the number path below.
        for (int32_t i = 0; i < row.listCount; ++i)
            if (row.listStrings[i] && loose(row.listStrings[i]) == loose(t)) return accept(row.minValue + i);
    }
    if (row.kind == kToggle) {
        if (lower(t) == "on") return accept(row.maxValue);
        if (lower(t) == "off") return accept(row.minValue);
    }
    // The same two conditions as in isOffEnd, so "off" can be typed just where formatValue can
    // show it.
    const bool hasOff = (row.kind == kLinear || row.kind == kLogarithmic) &&
                        (row.offEnd == kOffAtMin || row.offEnd == kOffAtMax);
    if (hasOff && lower(t) == "off") return accept(row.offEnd == kOffAtMin ? row.minValue : row.maxValue);

    // The number: sign, digits, one decimal separator, an exponent.
    size_t i = 0;
    if (t[i] == '+' || t[i] == '-') ++i;
    size_t whole = 0, fraction = 0;
    while (i < t.size() && isDigit(t[i])) ++i, ++whole;
    char separator = 0;
    if (i < t.size() && (t[i] == '.' || t[i] == ',')) {
        separator = t[i++];
        while (i < t.size() && isDigit(t[i])) ++i, ++fraction;
    }
    const std::string what = "'" + t + "'";
    // Digits on one side of the separator are enough: ".5" passes, while "-" or "." alone ends
    // here.
    if (whole + fraction == 0) {
        const std::string hint = isList   ? "an entry name or its number"
                                 : hasOff ? "a number or Off"
                                          : std::string("a number");
        return refuse(what + " is not a value of " + name + " (it takes " + hint + ")", "not a value");
    }
    bool exponent = false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        size_t j = i + 1;
        if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
        // The e is taken only when a digit follows; otherwise it stays in the text after the
        // number and is judged as a unit.
        if (j < t.size() && isDigit(t[j])) {
            while (j < t.size() && isDigit(t[j])) ++j;
            i = j;
            exponent = true;
        }
    }
    // "1,000" may be a thousand written with a thousands separator.
    if (separator == ',' && whole >= 1 && whole <= 3 && fraction == 3 && !exponent)
        return refuse(
            what + " is ambiguous: write the decimals after a full stop, or the number without a comma",
            "ambiguous comma");
    std::string number = t.substr(0, i);
    // from_chars knows only the full stop as separator and accepts no leading plus, so both are
    // adapted in this copy. The index i still refers to t, which stays unchanged for the unit and
    // the messages.
    if (separator == ',') number[number.find(',')] = '.';
    if (number[0] == '+') number.erase(0, 1);
    double value = 0.0;
    const auto parsed = std::from_chars(number.data(), number.data() + number.size(), value);
    // Catches numbers beyond a double's range, such as "1e999", and anything from_chars did not
    // consume to the end.
    if (parsed.ec != std::errc() || parsed.ptr != number.data() + number.size() || !std::isfinite(value))
        return refuse(what + " is not a value of " + name, "not a value");

    const std::string rest = trim(t.substr(i));
    // A bare number is already in the row's own unit, or is the entry number of a list. It is
    // returned without a range check, so 5000 for PreDelay comes back as 5000.
    if (rest.empty()) return accept(value);
    const Unit* unit = findUnit(rest);
    const Unit* own = findUnit(row.units ? row.units : "");
    const Quantity quantity = own ? own->quantity : Quantity::kNone;
    // Unknown units are refused before the row's own unit is considered; the later checks read
    // unit->quantity and need it non-null.
    if (!unit) {
        return refuse(what + " is not a value of " + name + ": '" + rest + "' after the number is no unit (" +
                          name + " takes " + unitsOf(quantity) + ")",
                      "not a value");
    }
    // Known units still fail on list rows and on rows without a unit. This also guarantees that
    // own is non-null for the division at the end.
    if (isList || !own)
        return refuse(
            name + " takes " + (isList ? "an entry name or its number" : "no unit") + ", not " + what,
            "no unit here");
    if (unit->quantity != quantity)
        return refuse(
            what + " is not a " + quantityName(quantity) + ": " + name + " takes " + unitsOf(quantity),
            std::string("not a ") + quantityName(quantity));
    // Goes through the quantity's base unit: "0.5 s" for PreDelay is 0.5 * 1 / 0.001 = 500 ms, and
    // "2.5 kHz" for High Cut is 2.5 * 1000 / 1 = 2500 Hz.
    return accept(value * unit->scale / own->scale);
}

}  // namespace quorelle
