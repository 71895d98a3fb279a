#pragma once
// Solenne's identity as an LV2 plug-in: its URIs, the key of its saved state,
// and its ports. Hosts store the plug-in and preset URIs, the port symbols
// and the port indices in sessions and presets, so none of them ever changes;
// a new port goes after the last one.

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

/// Port indices. Hosts keep them in sessions and presets: a port never moves
/// and a new one takes the next free index. The four audio ports come first,
/// then a control input for each of the first ten rows of the table (4 to 13),
/// the notification output (14), the control inputs of the rows added since
/// (15 to 21), the host's time input (22) and the pre-delay in use (23).
/// kControlPorts says which port is which row.
enum PortIndex : uint32_t {
    kInL = 0,
    kInR = 1,
    kOutL = 2,
    kOutR = 3,
    /// An atom:Sequence output: after any block in which a control input's
    /// value changed, one event with every control input's value, for the
    /// editor of a host that does not tell it of values the host itself set.
    kNotifyPort = 14,
    /// An atom:Sequence input of time:Position objects: the host's tempo,
    /// which a synced pre-delay follows.
    kTimePort = 22,
    /// A control output: the pre-delay in use, in ms.
    kPreDelayInUsePort = 23,
    kNumPorts = 24,
};

constexpr const char* kTimePortSymbol = "time";
constexpr const char* kTimePortName = "Time";
constexpr const char* kPreDelayInUseSymbol = "predelay_in_use";

constexpr const char* kAudioPortSymbols[4] = {"in_l", "in_r", "out_l", "out_r"};
constexpr const char* kAudioPortNames[4] = {"In L", "In R", "Out L", "Out R"};
constexpr const char* kNotifyPortSymbol = "notify";
constexpr const char* kNotifyPortName = "Notifications";
/// The largest notification a block writes is well within this (hosts give
/// at least this much to the port).
constexpr uint32_t kNotifyMinimumSize = 512;

/// A control input port and the parameter (table row) it carries.
struct ControlPort {
    uint32_t port;
    int32_t row;
    const char* symbol;
};
/// Every control input, in table order: kControlPorts[row].row == row.
constexpr ControlPort kControlPorts[kNumParams] = {
    {4, kPreDelay, "pre_delay"},
    {5, kDiffusion, "diffusion"},
    {6, kBrightness, "brightness"},
    {7, kReverbTime, "reverb_time"},
    {8, kEarlyLate, "early_late"},
    {9, kMasterMix, "mix"},
    {10, kRoomSize, "room_size"},
    {11, kErSpread, "er_spread"},
    {12, kOutputLevelL, "output_l"},
    {13, kOutputLevelR, "output_r"},
    {15, kLowCut, "low_cut"},
    {16, kHighCut, "high_cut"},
    {17, kStereoWidth, "width"},
    {18, kModulation, "modulation"},
    {19, kFreeze, "freeze"},
    {20, kDucking, "ducking"},
    {21, kPreDelaySync, "predelay_sync"},
};

/// The control input of table row `row`; -1 for a row without one.
constexpr int32_t portOfRow(int32_t row) {
    for (const ControlPort& c : kControlPorts)
        if (c.row == row) return static_cast<int32_t>(c.port);
    return -1;
}
/// The table row that port `port` carries; -1 for a port that is no control input.
constexpr int32_t rowOfPort(uint32_t port) {
    for (const ControlPort& c : kControlPorts)
        if (c.port == port) return c.row;
    return -1;
}

constexpr bool controlPortsFollowTheTable() {
    for (int32_t row = 0; row < kNumParams; ++row) {
        const ControlPort& c = kControlPorts[row];
        if (c.row != row || c.port < 4 || c.port >= kNumPorts || c.port == kNotifyPort ||
            c.port == kTimePort || c.port == kPreDelayInUsePort)
            return false;
        for (int32_t other = 0; other < row; ++other)
            if (kControlPorts[other].port == c.port) return false;
    }
    return true;
}
static_assert(controlPortsFollowTheTable(), "each row one control port of its own, in table order");

/// The notification's URIs: an atom:Object of type kControlValuesUri whose
/// one property, kControlValuesKey, is an atom:Vector of atom:Float, the
/// control inputs' values by table row.
constexpr const char* kControlValuesUri = "https://www.tamsk.audio/lv2/solenne#ControlValues";
constexpr const char* kControlValuesKey = "https://www.tamsk.audio/lv2/solenne#values";

}  // namespace lv2
}  // namespace solenne
}  // namespace quorelle
