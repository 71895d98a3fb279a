#pragma once
// Solenne's LV2 description written from the C++ tables: the bundle's
// manifest, the plug-in with its ports, and the factory presets, as Turtle.
// The parameter table and the presets are the single source; nothing here
// restates a range, a name or a value.

#include <cstdint>
#include <string>

namespace quorelle {
namespace solenne {
namespace lv2 {

/// What the description takes from the build rather than from the tables.
struct BundleFacts {
    std::string binary;          ///< the DSP library's file name, relative to the bundle
    std::string productVersion;  ///< "major.minor.micro", as the VST3 module reports it
    /// The editor's library, relative to the bundle; empty in a build without
    /// the editor. Its own description is solenne_ui.ttl.
    std::string uiBinary;
};

/// lv2:minorVersion and lv2:microVersion of a product version. LV2 reads an
/// odd minorVersion as a development release and a higher (minor, micro) pair
/// as newer, so major.minor.micro maps to minor = 2 x (1000 x major + minor),
/// always even and growing with every release while minor stays below 1000,
/// and micro = micro: 1.0.0 is (2000, 0), 1.0.1 (2000, 1), 1.1.0 (2002, 0),
/// 2.0.0 (4000, 0).
struct Lv2Version {
    int64_t minor = 0;
    int64_t micro = 0;
};
/// Throws std::invalid_argument for anything but three whole numbers with a
/// minor part below 1000.
Lv2Version lv2VersionOf(const std::string& productVersion);

/// The part of a factory preset's URI after kPresetUriBase: its position from
/// 1, two digits, a dash, then its name without a leading "[...]" tag, in
/// lower case with every run of other characters than letters and digits one
/// dash ("[FP] Plate Wanna-Be" at 8: "08-plate-wanna-be").
std::string presetFragment(int32_t position, const std::string& name);

/// The three documents. Each throws std::runtime_error for what it cannot
/// describe (a unit or a kind of row LV2 has no word for here).
std::string manifestTurtle(const BundleFacts& facts);
std::string pluginTurtle(const BundleFacts& facts);
std::string presetsTurtle();

}  // namespace lv2
}  // namespace solenne
}  // namespace quorelle
