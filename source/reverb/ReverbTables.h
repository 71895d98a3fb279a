#pragma once
// Constant tables of the reverberator. Lengths and times are in samples at
// kReferenceRate and are scaled by sampleRate / kReferenceRate where used.

#include <array>
#include <cstdint>

namespace quorelle {
namespace solenne {

constexpr double kReferenceRate = 44100.0;

constexpr int32_t kNumLines = 16;     ///< lines of the feedback delay network
constexpr int32_t kNumDiffusers = 6;  ///< allpass stages of the input diffuser
constexpr int32_t kNumErTaps = 16;    ///< early-reflection taps per channel
constexpr int32_t kMaxRoom = 9;       ///< last room index ("Large Cathedral")
constexpr int32_t kMaxSpread = 10;    ///< last spread index ("120 ms")

using LineLengths = std::array<int32_t, kNumLines>;

/// Network line lengths of room 0; rooms 1-3 interpolate towards room 4.
constexpr LineLengths kRoomLengths0 = {1317, 1553, 1621, 1741, 1847, 2153, 2207, 2617,
                                       3049, 3221, 3599, 3701, 3911, 4159, 4517, 4817};
/// Network line lengths of room 4 (lines 13 and 14 deliberately out of order).
constexpr LineLengths kRoomLengths4 = {1847, 2089, 2221, 2617, 2819, 3067, 3599, 3917,
                                       4339, 4703, 4933, 5297, 5641, 6637, 6521, 7351};
/// Network line lengths of room 9; they bound every room's lines.
constexpr LineLengths kRoomLengths9 = {4339, 4703, 4933, 5297, 5641,  5987,  6521,  6917,
                                       7351, 7949, 8629, 9337, 10243, 11093, 12071, 14011};

/// Allpass stage delays of the diffuser, in signal order.
constexpr std::array<int32_t, kNumDiffusers> kDiffuserLengths = {149, 223, 307, 401, 557, 701};
/// Allpass stage gains at full diffusion, in signal order.
constexpr std::array<float, kNumDiffusers> kDiffuserGains = {0.75f, 0.62f, 0.5f, 0.35f, 0.24f, 0.13f};

/// Early-reflection tap times, in tap order.
constexpr std::array<int32_t, kNumErTaps> kErTapTimes = {1,    501,  1687, 1489, 2385, 2085, 2646, 3171,
                                                         3687, 3733, 4094, 3995, 4257, 4343, 4434, 4647};
/// Mean of kErTapTimes: the spread scales the taps about this point.
constexpr double kErTapCenter = 2947.1875;

}  // namespace solenne
}  // namespace quorelle
