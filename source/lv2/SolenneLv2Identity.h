#pragma once
// Solenne's identity as an LV2 plug-in: its URIs, the key of its saved state,
// and its ports. Hosts store the plug-in and preset URIs, the port symbols
// and the port indices in sessions and presets, so none of them ever changes;
// a new port would go after the last one.

#include <cstdint>

#include "params/SolenneParams.h"

namespace quorelle {
namespace solenne {
namespace lv2 {

constexpr const char* kPluginUri = "https://www.tamsk.audio/lv2/solenne";
constexpr const char* kPluginName = "Solenne";
constexpr const char* kProjectUri = "https://www.tamsk.audio/lv2/solenne#project";
/// The editor, an X11 UI in its own library of the bundle.
constexpr const char* kUiUri = "https://www.tamsk.audio/lv2/solenne#ui";
constexpr const char* kMaintainerName = "Tamsk";
constexpr const char* kMaintainerHomepage = "https://www.tamsk.audio";
constexpr const char* kLicenseUri = "https://spdx.org/licenses/GPL-3.0-or-later";
/// A factory preset's URI is this followed by its position from 01 and its name (presetSlug).
constexpr const char* kPresetUriBase = "https://www.tamsk.audio/lv2/solenne/presets#";

/// The one property the plug-in saves: the version of its state's format
/// (an atom:Int), so that a later release can tell what it restores.
constexpr const char* kStateFormatVersionKey = "https://www.tamsk.audio/lv2/solenne#formatVersion";
constexpr int32_t kStateFormatVersion = 1;

/// Port indices: the four audio ports, then one control input per
/// parameter in table order (port kFirstControlPort + table index).
enum PortIndex : uint32_t {
    kInL = 0,
    kInR = 1,
    kOutL = 2,
    kOutR = 3,
    kFirstControlPort = 4,
    kNumPorts = kFirstControlPort + kNumParams,
};

constexpr const char* kAudioPortSymbols[kFirstControlPort] = {"in_l", "in_r", "out_l", "out_r"};
constexpr const char* kAudioPortNames[kFirstControlPort] = {"In L", "In R", "Out L", "Out R"};
/// The control ports' symbols, by table index.
constexpr const char* kControlPortSymbols[kNumParams] = {
    "pre_delay", "diffusion", "brightness", "reverb_time", "early_late",
    "mix",       "room_size", "er_spread",  "output_l",    "output_r",
};

}  // namespace lv2
}  // namespace solenne
}  // namespace quorelle
