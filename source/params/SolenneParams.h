#pragma once
// Solenne's parameter table: seventeen rows, row index equals parameter id,
// and one value the processor reports (not a row: nothing sets it).

#include <cstdint>

#include "params/ParamDescriptor.h"

namespace quorelle {
namespace solenne {

enum ParamId : uint32_t {
    kPreDelay = 0,
    kDiffusion = 1,
    kBrightness = 2,
    kReverbTime = 3,
    kEarlyLate = 4,
    kMasterMix = 5,
    kRoomSize = 6,
    kErSpread = 7,
    kOutputLevelL = 8,
    kOutputLevelR = 9,
    // Beyond the first ten: appended, never renumbered.
    kLowCut = 10,
    kHighCut = 11,
    kStereoWidth = 12,
    kModulation = 13,
    kFreeze = 14,
    kDucking = 15,
    kPreDelaySync = 16,
    /// Read-only: the pre-delay the engine uses, in ms (the PreDelay row's
    /// value, or the synced note length at the host's tempo).
    kPreDelayInUse = 17,
};

constexpr int32_t kNumParams = 17;
/// The ten rows Solenne 1.0 had, ids 0 to 9: the state's first values, the
/// factory presets' own settings. Rows added later follow them, and their
/// defaults leave the sound as it was without them.
constexpr int32_t kNumDesignParams = 10;

/// The first of the kNumParams rows; static, never modified.
const ParamDescriptor* getParamDescriptors();

/// The reported value kPreDelayInUse, described as a row would be (read-only).
const ParamDescriptor& getPreDelayInUseDescriptor();

/// PreDelay Sync's note lengths in quarter notes, by list index (index 0,
/// "Off", has none: 0).
double syncNoteQuarters(int32_t index);
/// Entries of PreDelay Sync's list, "Off" included.
constexpr int32_t kNumSyncEntries = 13;

}  // namespace solenne
}  // namespace quorelle
