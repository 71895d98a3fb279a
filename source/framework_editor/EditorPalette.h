#pragma once
// The colours every framework editor view shares. All opaque.

#include "vstgui/ccolor.h"

namespace quorelle {

constexpr VSTGUI::CColor kColorBackground(16, 23, 46, 255);  ///< background fill
constexpr VSTGUI::CColor kColorFrame(90, 122, 191, 255);     ///< panel border, menu frame, pad border
constexpr VSTGUI::CColor kColorText(221, 231, 255, 255);     ///< every text
constexpr VSTGUI::CColor kColorAccent(76, 139, 224, 255);    ///< slider value bar, axis letters
constexpr VSTGUI::CColor kColorSliderFrame(111, 146, 208, 255);
constexpr VSTGUI::CColor kColorSliderBack(12, 17, 34, 255);  ///< slider track
constexpr VSTGUI::CColor kColorMenuBack(29, 39, 69, 255);
constexpr VSTGUI::CColor kColorPadBack(11, 26, 51, 255);
constexpr VSTGUI::CColor kColorPadGrid(37, 68, 119, 255);
constexpr VSTGUI::CColor kColorPuck(154, 200, 255, 255);
/// A control that follows a value it does not set (it takes no edits): its
/// text, frame and value bar, greyed.
constexpr VSTGUI::CColor kColorTextFollowing(128, 136, 156, 255);
constexpr VSTGUI::CColor kColorFrameFollowing(72, 82, 106, 255);
constexpr VSTGUI::CColor kColorAccentFollowing(84, 96, 122, 255);

}  // namespace quorelle
