/*
 * Stores a colour as four bytes, opaque white unless told otherwise, with named constants for
 * common colours.
 */
#pragma once
// 8-bit RGBA colours.

#include <cstdint>

namespace VSTGUI {

struct CColor {
    uint8_t red = 255;
    uint8_t green = 255;
    uint8_t blue = 255;
    uint8_t alpha = 255;

    constexpr CColor() = default;
    constexpr CColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255)
        : red(r), green(g), blue(b), alpha(a) {}

    // Alpha counts too, so two colours with alpha 0 but different red are unequal.
    constexpr bool operator==(const CColor& o) const {
        return red == o.red && green == o.green && blue == o.blue && alpha == o.alpha;
    }
    constexpr bool operator!=(const CColor& o) const { return !(*this == o); }
};

// Differs from kWhiteCColor in alpha alone.
constexpr CColor kTransparentCColor(255, 255, 255, 0);
constexpr CColor kBlackCColor(0, 0, 0);
constexpr CColor kWhiteCColor(255, 255, 255);
constexpr CColor kGreyCColor(127, 127, 127);
constexpr CColor kRedCColor(255, 0, 0);
constexpr CColor kGreenCColor(0, 255, 0);
constexpr CColor kBlueCColor(0, 0, 255);

}  // namespace VSTGUI
