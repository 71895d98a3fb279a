#pragma once
// A declarative editor face: a design size and the elements to create, in
// layout units, plus the conversion of layout units to pixels.

#include <cstdint>
#include <string>
#include <vector>

#include "vstgui/cgeometry.h"

namespace quorelle {

enum LayoutElementKind : int32_t {
    kLabel = 0,         ///< static text
    kHSlider = 1,       ///< horizontal slider bound to a parameter
    kVSlider = 2,       ///< vertical slider bound to a parameter
    kValueDisplay = 3,  ///< a parameter's display text
    kOptionMenu = 4,    ///< a menu bound to a stepped parameter
    kImage = 5,         ///< an embedded image
    kSwitch = 6,        ///< an on/off button bound to a toggle parameter
};

struct LayoutElement {
    int32_t kind = kLabel;
    int32_t paramId = -1;  ///< becomes the control's tag
    std::string text;      ///< label text, or image name
    int32_t align = 0;     ///< 0 left, 1 centre, 2 right
    double x = 0, y = 0, w = 0, h = 0;
    const char* const* listStrings = nullptr;  ///< menu entries, not owned
    int32_t listCount = 0;
};

constexpr double kLayoutScaleX = 1.494;
constexpr double kLayoutScaleY = 1.611;
constexpr double kLayoutZoom = 1.25;

/// Layout units to pixels; fractions are kept.
inline double toPixelX(double u) { return u * kLayoutScaleX * kLayoutZoom; }
inline double toPixelY(double v) { return v * kLayoutScaleY * kLayoutZoom; }
/// Pixels to layout units: where a layout element must go to start at pixel `px`.
constexpr double toLayoutX(double px) { return px / (kLayoutScaleX * kLayoutZoom); }
constexpr double toLayoutY(double py) { return py / (kLayoutScaleY * kLayoutZoom); }
/// The pixel rectangle of a layout rectangle: far edges are scaled sums.
inline VSTGUI::CRect toPixelRect(double x, double y, double w, double h) {
    return VSTGUI::CRect(toPixelX(x), toPixelY(y), toPixelX(x + w), toPixelY(y + h));
}

struct EditorLayout {
    /// The design size in layout units; the editor is that many pixels
    /// (toPixelX, toPixelY) rounded to whole ones.
    double width = 0;
    double height = 0;
    std::vector<LayoutElement> elements;

    EditorLayout& addLabel(double x, double y, double w, double h, const char* text, int32_t align);
    EditorLayout& addHSlider(int32_t paramId, double x, double y, double w, double h);
    EditorLayout& addVSlider(int32_t paramId, double x, double y, double w, double h);
    EditorLayout& addValueDisplay(int32_t paramId, double x, double y, double w, double h);
    EditorLayout& addOptionMenu(int32_t paramId, double x, double y, double w, double h,
                                const char* const* listStrings, int32_t listCount);
    EditorLayout& addImage(const char* name, double x, double y, double w, double h);
    EditorLayout& addSwitch(int32_t paramId, double x, double y, double w, double h);

private:
    EditorLayout& add(int32_t kind, int32_t paramId, double x, double y, double w, double h);
};

}  // namespace quorelle
