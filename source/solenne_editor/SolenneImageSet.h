#pragma once
// What Solenne's seven editor images show: their table names, the files they
// are made into (resource/<file>.png, named for the picture), their sizes,
// colours and filled rectangles. The image generator paints from this, the
// image tests check the embedded files against it, and the editor asks for
// the logo by its name. Plain C++, no toolkit.

#include <cstdint>

namespace quorelle {
namespace solenne {
namespace images {

struct Rgb {
    uint8_t r, g, b;
    constexpr bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

/// A filled rectangle, pixel bounds inclusive.
struct Fill {
    int left, top, right, bottom;
    Rgb colour;
};

/// One picture: a background, up to two filled rectangles over it, and for
/// the logo the vendor's name lettered in white.
struct Picture {
    const char* name;  ///< the name the image table lists it under
    const char* file;  ///< resource/<file>.png
    int width, height;
    Rgb background;
    int fillCount;
    Fill fills[2];
    bool lettering;
};

/// The logo's field: one step off the editor's background colour (16, 23, 46).
constexpr Rgb kLogoField{17, 23, 47};
constexpr Rgb kLetteringWhite{255, 255, 255};
constexpr Rgb kPanelBlue{76, 138, 227};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kGrey{192, 192, 192};
constexpr Rgb kYellow{255, 255, 0};
constexpr Rgb kGreen{0, 255, 0};
constexpr Rgb kBlue{0, 0, 255};

/// The logo's lettering: the vendor's name in bold sans-serif capitals whose
/// ink is kLogoInkWidth x kLogoInkHeight pixels, centred.
constexpr const char* kLogoText = "TAMSK";
constexpr int kLogoInkWidth = 102;
constexpr int kLogoInkHeight = 24;

/// The name the layout asks for to place the logo.
constexpr const char* kLogo = "solenne_101";

constexpr int kPictureCount = 7;
/// In table order.
constexpr Picture kPictures[kPictureCount] = {
    {kLogo, "logo", 149, 69, kLogoField, 0, {}, true},
    {"solenne_105", "blue_panel", 380, 246, kBlack, 1, {{1, 1, 378, 244, kPanelBlue}}, false},
    {"solenne_106", "yellow_line", 25, 14, kGrey, 1, {{1, 5, 23, 8, kYellow}}, false},
    {"solenne_107",
     "broken_yellow_line",
     25,
     14,
     kGrey,
     2,
     {{1, 5, 8, 8, kYellow}, {16, 5, 23, 8, kYellow}},
     false},
    {"solenne_108",
     "green_bar_over_blue_square",
     32,
     32,
     kBlack,
     2,
     {{1, 1, 30, 10, kGreen}, {11, 11, 30, 30, kBlue}},
     false},
    {"solenne_117",
     "green_bar_beside_blue_block",
     32,
     32,
     kBlack,
     2,
     {{1, 1, 9, 30, kGreen}, {10, 11, 30, 30, kBlue}},
     false},
    {"solenne_118", "blue_square", 32, 32, kBlack, 1, {{11, 11, 30, 30, kBlue}}, false},
};

}  // namespace images
}  // namespace solenne
}  // namespace quorelle
