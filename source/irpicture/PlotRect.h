#pragma once
// The rectangle the plots are laid out with, apart from the drawing helpers
// so that a layout can be named without cairo.

namespace solenne_cli {

/// A rectangle in pixels; y grows downward.
struct Rect {
    double x = 0.0;
    double y = 0.0;
    double w = 0.0;
    double h = 0.0;
    double right() const { return x + w; }
    double bottom() const { return y + h; }
};

}  // namespace solenne_cli
