#pragma once
// Solenne's parameter table: fourteen rows, row index equals parameter id.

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
};

constexpr int32_t kNumParams = 14;
/// The ten rows Solenne 1.0 had, ids 0 to 9: the state's first values, the
/// factory presets' own settings. Rows added later follow them, and their
/// defaults leave the sound as it was without them.
constexpr int32_t kNumDesignParams = 10;

/// The first of the kNumParams rows; static, never modified.
const ParamDescriptor* getParamDescriptors();

}  // namespace solenne
}  // namespace quorelle
