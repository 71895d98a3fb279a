/*
 * Builds the LV2 bundle's Turtle documents as strings from the port constants, the parameter table
 * and the factory preset list. Each document starts with the shared prefixes; pluginTurtle then
 * walks the port indices and hands each one to the writer for its kind of port. Those writers end
 * without a terminator, because the caller closes the bracket round them. Scale points collect in
 * a second stream and follow the plug-in's own statements. The manifest and the presets document
 * name a preset alike because both call presetFragment with the same list position. What cannot be
 * described throws, so a caller gets a whole document or none.
 */
#include "Lv2Turtle.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "lv2/SolenneLv2Identity.h"
#include "params/FactoryPresets.h"
#include "params/ParamRegistry.h"
#include "params/SolenneParams.h"

namespace quorelle {
namespace solenne {
namespace lv2 {
namespace {

// Shared by all the documents, so some declare prefixes they do not use. A writer that uses a new
// prefix needs it declared here, or the document no longer parses.
const char* const kPrefixes =
    "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
    "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
    "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
    "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix pprops: <http://lv2plug.in/ns/ext/port-props#> .\n"
    "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
    "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix rsz: <http://lv2plug.in/ns/ext/resize-port#> .\n"
    "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
    "@prefix time: <http://lv2plug.in/ns/ext/time#> .\n"
    "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n"
    "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
    "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n";

/// A Turtle decimal: the shortest text that reads back as the same double,
/// with a full stop whatever the locale, and always with a fraction.
std::string decimal(double value) {
    // to_chars would write "inf" or "nan" for these, and neither is a Turtle number.
    if (!std::isfinite(value)) throw std::runtime_error("a value that is not a finite number");
    // The shortest form of a double takes at most 24 characters, so the conversion cannot run out
    // of room and its error code needs no check.
    char text[64];
    const auto result = std::to_chars(text, text + sizeof(text), value);
    // to_chars writes no terminating null, so the string is built from the returned end.
    std::string out(text, result.ptr);
    // A bare whole number would read as an xsd:integer: 20 comes out of to_chars as "20" and
    // leaves as "20.0". Text with an exponent, such as "1e+30", is left alone, since ".0" after
    // the exponent would be malformed.
    if (out.find_first_of(".eE") == std::string::npos) out += ".0";
    return out;
}

/// A Turtle integer, from a value that must be whole.
std::string integer(double value) {
    // For NaN or infinity the call to decimal in the message throws first, so the error then says
    // the value is not finite.
    if (!std::isfinite(value) || value != std::floor(value))
        throw std::runtime_error("a value that should be whole is " + decimal(value));
    return std::to_string(static_cast<int64_t>(value));
}

/// A Turtle string literal, quotes included.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        // A raw quote, backslash or line break would end or break a literal in double quotes;
        // everything else, UTF-8 bytes included, passes through unchanged.
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += c;
        }
    }
    return out + "\"";
}

// The text goes in unescaped, so it must already be a valid URI reference. A bare file name is a
// relative one, resolved against the document's own location in the bundle.
std::string uri(const std::string& text) { return "<" + text + ">"; }

/// The LV2 unit of a table unit; empty for none.
std::string unitOf(const ParamDescriptor& row) {
    // A null unit counts as none, the same as an empty string.
    const std::string units = row.units ? row.units : "";
    if (units.empty()) return std::string();
    if (units == "ms") return "units:ms";
    if (units == "s") return "units:s";
    if (units == "%") return "units:pc";
    if (units == "Hz") return "units:hz";
    if (units == "dB") return "units:db";
    // An unknown unit stops the generation instead of being dropped, so a new unit in the table
    // has to be mapped here first.
    throw std::runtime_error(std::string("no LV2 unit for \"") + units + "\" of " + row.name);
}

// The last statement has no ";" because pluginTurtle writes the closing bracket next; the other
// port writers end the same way.
void writeNotifyPort(std::ostringstream& out) {
    out << "        a atom:AtomPort , lv2:OutputPort ;\n"
        << "        atom:bufferType atom:Sequence ;\n"
        << "        atom:supports " << uri(kControlValuesUri) << " ;\n"
        << "        lv2:portProperty lv2:connectionOptional ;\n"
        << "        rsz:minimumSize " << kNotifyMinimumSize << " ;\n"
        << "        lv2:index " << kNotifyPort << " ;\n"
        << "        lv2:symbol " << quoted(kNotifyPortSymbol) << " ;\n"
        << "        lv2:name " << quoted(kNotifyPortName) << "\n";
}

// The port is optional to connect, so a host without time information can leave it out.
void writeTimePort(std::ostringstream& out) {
    out << "        a atom:AtomPort , lv2:InputPort ;\n"
        << "        atom:bufferType atom:Sequence ;\n"
        << "        atom:supports time:Position ;\n"
        << "        lv2:portProperty lv2:connectionOptional ;\n"
        << "        lv2:index " << kTimePort << " ;\n"
        << "        lv2:symbol " << quoted(kTimePortSymbol) << " ;\n"
        << "        lv2:name " << quoted(kTimePortName) << "\n";
}

/// The pre-delay in use, a control output described by its row.
void writeReportPort(std::ostringstream& out) {
    // The unit is written unconditionally below, unlike in writeControlPort, so this row must have
    // one.
    const ParamDescriptor& row = getPreDelayInUseDescriptor();
    out << "        a lv2:ControlPort , lv2:OutputPort ;\n"
        << "        lv2:index " << kPreDelayInUsePort << " ;\n"
        << "        lv2:symbol " << quoted(kPreDelayInUseSymbol) << " ;\n"
        << "        lv2:name " << quoted(row.name) << " ;\n"
        << "        lv2:minimum " << decimal(row.minValue) << " ;\n"
        << "        lv2:maximum " << decimal(row.maxValue) << " ;\n"
        << "        units:unit " << unitOf(row) << "\n";
}

// The index must be 0 to 3, since it also selects from the four-entry symbol and name arrays;
// pluginTurtle calls this only up to kOutR.
void writeAudioPort(std::ostringstream& out, uint32_t index) {
    out << "        a lv2:AudioPort , "
        << (index == kInL || index == kInR ? "lv2:InputPort" : "lv2:OutputPort") << " ;\n"
        << "        lv2:index " << index << " ;\n"
        << "        lv2:symbol " << quoted(kAudioPortSymbols[index]) << " ;\n"
        << "        lv2:name " << quoted(kAudioPortNames[index]) << "\n";
}

/// The label of a list entry's scale point: the port's symbol and the
/// entry's number, zero-padded, so that the points' order by label is their
/// order by value.
std::string scalePointLabel(const ControlPort& port, int32_t entry) {
    // Entry 2 of a port with the symbol "mode" gives "_:mode_002". Three digits keep label order
    // equal to value order up to entry 999; unpadded, 10 would sort before 2.
    char number[16];
    std::snprintf(number, sizeof(number), "%03d", static_cast<int>(entry));
    return std::string("_:") + port.symbol + "_" + number;
}

/// The label of the scale point at a row's off end.
std::string offPointLabel(const ControlPort& port) { return std::string("_:") + port.symbol + "_off"; }

/// The "Off" scale point of a row with an off end, so that a host's generic
/// controls show that end as the plug-in's own display does.
void writeOffPoint(std::ostringstream& out, std::ostringstream& points, const ControlPort& port,
                   const ParamDescriptor& row) {
    // Rows without an off end add nothing to either stream.
    if (row.offEnd != kOffAtMin && row.offEnd != kOffAtMax) return;
    const std::string label = offPointLabel(port);
    // Begins with " ;" to continue the port's still open statement list; the label's own
    // statements go to the other stream, where the label is the subject.
    out << " ;\n        lv2:scalePoint " << label;
    points << label << " rdfs:label " << quoted("Off") << " ; rdf:value "
           << decimal(row.offEnd == kOffAtMin ? row.minValue : row.maxValue) << " .\n";
}

/// A control input's statements; the scale points of a list or an off end go
/// to `points`, each a resource of its own, named by scalePointLabel or offPointLabel.
void writeControlPort(std::ostringstream& out, std::ostringstream& points, const ControlPort& port,
                      const ParamDescriptor& row) {
    // The statement for the maximum is left without a ";" so that each optional part below can
    // start with its own. The list then ends cleanly whichever parts a row has.
    out << "        a lv2:ControlPort , lv2:InputPort ;\n"
        << "        lv2:index " << port.port << " ;\n"
        << "        lv2:symbol " << quoted(port.symbol) << " ;\n"
        << "        lv2:name " << quoted(row.name) << " ;\n"
        << "        lv2:default " << decimal(row.defaultValue) << " ;\n"
        << "        lv2:minimum " << decimal(row.minValue) << " ;\n"
        << "        lv2:maximum " << decimal(row.maxValue);
    const std::string unit = unitOf(row);
    if (!unit.empty()) out << " ;\n        units:unit " << unit;
    switch (row.kind) {
        case kLinear:
            writeOffPoint(out, points, port, row);
            break;
        case kLogarithmic:
            out << " ;\n        lv2:portProperty pprops:logarithmic";
            writeOffPoint(out, points, port, row);
            break;
        case kToggle:
            out << " ;\n        lv2:portProperty lv2:toggled";
            break;
        case kStepped:
            // Nothing may come between this and the enumeration property below, which continues
            // the same object list with a comma.
            out << " ;\n        lv2:portProperty lv2:integer";
            if (row.listStrings && row.listCount > 0) {
                // Each entry stands for one whole step, so a range of 0 to 4 needs exactly 5
                // strings. A mismatch would leave values without a label or labels beyond the
                // maximum.
                if (row.listCount != static_cast<int32_t>(row.maxValue - row.minValue) + 1) {
                    throw std::runtime_error(std::string("the list of ") + row.name +
                                             " does not span its range");
                }
                out << " , lv2:enumeration";
                for (int32_t i = 0; i < row.listCount; ++i) {
                    // The label counts from 0 while the value counts from the row's minimum: with
                    // a minimum of 1, entry 0 is labelled _000 and has the value 1. A minimum that
                    // is not whole makes integer throw.
                    const std::string label = scalePointLabel(port, i);
                    out << " ;\n        lv2:scalePoint " << label;
                    points << label << " rdfs:label " << quoted(row.listStrings[i]) << " ; rdf:value "
                           << integer(row.minValue + i) << " .\n";
                }
            }
            break;
        default:
            throw std::runtime_error(std::string("no LV2 port for the kind of ") + row.name);
    }
    out << "\n";
}

}  // namespace

// Reads the three parts in one pass, moving p past each number and its dot. "1.10.2" gives the
// parts 1, 10 and 2, so minor is 2 x (1000 + 10) = 2020 and micro is 2.
Lv2Version lv2VersionOf(const std::string& productVersion) {
    long long parts[3] = {0, 0, 0};
    const char* p = productVersion.data();
    const char* end = p + productVersion.size();
    for (int i = 0; i < 3; ++i) {
        const auto result = std::from_chars(p, end, parts[i]);
        const bool last = i == 2;
        // from_chars accepts a minus sign, hence the test for negatives. The first two numbers
        // must leave text behind them, which makes reading *p below valid; the last must use up
        // the string, so "1.2.3b" is refused.
        if (result.ec != std::errc() || parts[i] < 0 || (last ? result.ptr != end : result.ptr == end))
            throw std::invalid_argument("not a version major.minor.micro: \"" + productVersion + "\"");
        p = result.ptr;
        if (!last) {
            if (*p != '.')
                throw std::invalid_argument("not a version major.minor.micro: \"" + productVersion + "\"");
            ++p;
        }
    }
    // A minor part of 1000 would collide with the next major: 1.1000.0 and 2.0.0 would both give
    // 4000. The limit on the major part keeps the result at or below 2000001998, within a signed
    // 32-bit integer.
    if (parts[1] >= 1000 || parts[0] > 1000000) {
        throw std::invalid_argument("a version the LV2 numbering has no room for: \"" + productVersion +
                                    "\"");
    }
    return {2 * (1000 * parts[0] + parts[1]), parts[2]};
}

std::string presetFragment(int32_t position, const std::string& name) {
    char number[16];
    // Two digits are a minimum, not a limit: position 100 gives "100".
    std::snprintf(number, sizeof(number), "%02d", static_cast<int>(position));
    size_t start = 0;
    // Only a closed tag at the very start is skipped. Without a "]" the whole name is read and the
    // "[" counts as a separator.
    if (!name.empty() && name[0] == '[') {
        const size_t close = name.find(']');
        if (close != std::string::npos) start = close + 1;
    }
    std::string words;
    bool dash = false;
    for (size_t i = start; i < name.size(); ++i) {
        const char c = name[i];
        const bool digit = c >= '0' && c <= '9';
        // Explicit ASCII ranges keep the result independent of the locale; the bytes of an
        // accented UTF-8 letter fall outside them and act as separators.
        const bool upper = c >= 'A' && c <= 'Z';
        const bool lower = c >= 'a' && c <= 'z';
        if (digit || upper || lower) {
            // A separator is only remembered, and becomes a dash when the next letter or digit
            // arrives. Runs therefore collapse to one dash, and none appears at the start or the
            // end.
            if (dash && !words.empty()) words += '-';
            dash = false;
            words += upper ? static_cast<char>(c - 'A' + 'a') : c;
        } else {
            dash = true;
        }
    }
    if (words.empty()) throw std::runtime_error("a preset name without letters or digits: \"" + name + "\"");
    return std::string(number) + "-" + words;
}

std::string manifestTurtle(const BundleFacts& facts) {
    std::ostringstream out;
    out << kPrefixes << "\n"
        << uri(kPluginUri) << "\n"
        << "    a lv2:Plugin ;\n"
        << "    lv2:binary " << uri(facts.binary) << " ;\n"
        << "    rdfs:seeAlso <solenne.ttl> .\n";
    if (!facts.uiBinary.empty()) {
        // Hosts list a plug-in's UIs from the manifest alone, binary included.
        out << "\n"
            << uri(kUiUri) << "\n"
            << "    a ui:X11UI ;\n"
            << "    ui:binary " << uri(facts.uiBinary) << " ;\n"
            << "    rdfs:seeAlso <solenne_ui.ttl> .\n";
    }
    // The position is part of each preset's URI, so inserting, removing or reordering presets
    // changes the URIs of those that follow. New presets belong at the end of the list.
    const auto& presets = getFactoryPresetList();
    for (size_t i = 0; i < presets.size(); ++i) {
        out << "\n"
            << uri(kPresetUriBase + presetFragment(static_cast<int32_t>(i + 1), presets[i].name)) << "\n"
            << "    a pset:Preset ;\n"
            << "    lv2:appliesTo " << uri(kPluginUri) << " ;\n"
            << "    rdfs:seeAlso <presets.ttl> .\n";
    }
    return out.str();
}

std::string pluginTurtle(const BundleFacts& facts) {
    // A malformed version throws std::invalid_argument here, before any text is built.
    const Lv2Version version = lv2VersionOf(facts.productVersion);
    std::ostringstream out;
    out << kPrefixes << "\n"
        << uri(kProjectUri) << "\n"
        << "    a doap:Project ;\n"
        << "    doap:name " << quoted(kPluginName) << " ;\n"
        << "    doap:maintainer [\n"
        << "        a foaf:Organization ;\n"
        << "        foaf:name " << quoted(kMaintainerName) << " ;\n"
        << "        foaf:homepage " << uri(kMaintainerHomepage) << "\n"
        << "    ] .\n\n"
        << uri(kPluginUri) << "\n"
        << "    a lv2:Plugin , lv2:ReverbPlugin ;\n"
        << "    doap:name " << quoted(kPluginName) << " ;\n"
        << "    doap:license " << uri(kLicenseUri) << " ;\n"
        << "    lv2:project " << uri(kProjectUri) << " ;\n"
        << "    lv2:minorVersion " << version.minor << " ;\n"
        << "    lv2:microVersion " << version.micro << " ;\n"
        << "    lv2:optionalFeature lv2:hardRTCapable , urid:map ;\n"
        << "    lv2:extensionData state:interface ;\n";
    // Uses the same condition as manifestTurtle, so the plug-in refers to its UI exactly when the
    // manifest declares it.
    if (!facts.uiBinary.empty()) out << "    ui:ui " << uri(kUiUri) << " ;\n";
    // The ports in index order.
    const ParamDescriptor* rows = getParamDescriptors();
    // Scale points are subjects of their own and cannot stand inside the port list, so they wait
    // here until it is closed. Their "_:" labels hold only within one document, so they must be
    // written to this one.
    std::ostringstream points;
    out << "    lv2:port [\n";
    for (uint32_t index = 0; index < kNumPorts; ++index) {
        // Closes the previous port and opens the next; the first bracket is opened before the loop
        // and the last closed after it.
        if (index > 0) out << "    ] , [\n";
        const int32_t row = rowOfPort(index);
        if (index <= kOutR) {
            writeAudioPort(out, index);
        } else if (index == kNotifyPort) {
            writeNotifyPort(out);
        } else if (index == kTimePort) {
            writeTimePort(out);
        } else if (index == kPreDelayInUsePort) {
            writeReportPort(out);
        } else if (row >= 0) {
            // One row number indexes both tables, which works because kControlPorts is in table
            // order, as its static_assert enforces.
            writeControlPort(out, points, kControlPorts[row], rows[row]);
        } else {
            // Reached when kNumPorts grows without a control port or a branch here for the new
            // index.
            throw std::runtime_error("port " + std::to_string(index) + " is nobody's");
        }
    }
    out << "    ] .\n";
    if (!points.str().empty()) out << "\n" << points.str();
    out << "\n"
        << uri(kControlValuesUri) << "\n"
        << "    a rdfs:Class ;\n"
        << "    rdfs:subClassOf atom:Object ;\n"
        << "    rdfs:label \"Control values\" ;\n"
        << "    rdfs:comment \"The values of the plug-in's control inputs, by parameter: an atom:Vector of "
           "atom:Float as the value of its values property.\" .\n";
    return out.str();
}

std::string presetsTurtle() {
    // Built on the same table as kControlPorts, so an index from the registry is also the index of
    // the row's port.
    const ParamRegistry registry(getParamDescriptors(), kNumParams);
    std::ostringstream out;
    out << kPrefixes;
    const auto& presets = getFactoryPresetList();
    for (size_t p = 0; p < presets.size(); ++p) {
        const FactoryPreset& preset = presets[p];
        // Every port, in port order, whatever order the preset lists its values in.
        std::vector<const double*> values(static_cast<size_t>(kNumParams), nullptr);
        // Iterates by reference because the addresses of the values are kept; a copy would leave
        // them dangling. If a preset sets a parameter twice, the later value wins.
        for (const auto& setting : preset.settings) {
            const int32_t index = registry.indexOf(static_cast<uint32_t>(setting.first));
            if (index < 0) throw std::runtime_error(preset.name + " sets a parameter the table lacks");
            values[static_cast<size_t>(index)] = &setting.second;
        }
        out << "\n"
            << uri(kPresetUriBase + presetFragment(static_cast<int32_t>(p + 1), preset.name)) << "\n"
            << "    a pset:Preset ;\n"
            << "    lv2:appliesTo " << uri(kPluginUri) << " ;\n"
            << "    rdfs:label " << quoted(preset.name) << " ;\n"
            << "    lv2:port";
        for (int32_t i = 0; i < kNumParams; ++i) {
            const double* value = values[static_cast<size_t>(i)];
            // A null pointer means the preset never set this row, which a stored 0 could not show.
            // Presets must be complete, or loading one would leave a control at its previous
            // value.
            if (!value) throw std::runtime_error(preset.name + " leaves " + registry.at(i).name + " unset");
            out << (i == 0 ? " [\n" : " , [\n") << "        lv2:symbol " << quoted(kControlPorts[i].symbol)
                << " ;\n"
                << "        pset:value " << decimal(*value) << "\n"
                << "    ]";
        }
        out << " .\n";
    }
    return out.str();
}

}  // namespace lv2
}  // namespace solenne
}  // namespace quorelle
