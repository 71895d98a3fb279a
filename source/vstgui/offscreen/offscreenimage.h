#pragma once
// Drawing views into memory with the same code that paints windows: for tests
// and for pictures of an editor. Needs no display.

#include <string>

#include "vstgui/ccolor.h"
#include "vstgui/cview.h"

typedef struct _cairo_surface cairo_surface_t;

namespace VSTGUI {

/// An RGB image in memory (opaque; a cairo image surface underneath).
class OffscreenImage {
public:
    /// A black image of `width` × `height` pixels.
    OffscreenImage(int width, int height);
    ~OffscreenImage();
    OffscreenImage(OffscreenImage&& other) noexcept;
    OffscreenImage& operator=(OffscreenImage&& other) noexcept;
    OffscreenImage(const OffscreenImage&) = delete;
    OffscreenImage& operator=(const OffscreenImage&) = delete;

    int width() const;
    int height() const;
    /// The colour at (x, y); opaque black outside the image.
    CColor pixel(int x, int y) const;
    bool writePNG(const std::string& path) const;
    cairo_surface_t* surface() const { return surface_; }

private:
    cairo_surface_t* surface_;
};

/// Draws `view` (a frame with all its views, or a single view) into a new
/// image of the view's size in whole pixels (rounded up); the view's top-left
/// corner lands at (0, 0). Dirty flags are cleared as by a paint.
OffscreenImage renderOffscreen(CView* view);

/// Draws `view` into `image` at the view's own coordinates (for views that
/// share an image, such as the children of a frame drawn one by one).
void renderInto(OffscreenImage& image, CView* view);

}  // namespace VSTGUI
