/*
 * Draws the bitmap at full opacity; without one, nothing is painted.
 */
#include "QrImageView.h"

namespace quorelle {

void QrImageView::draw(VSTGUI::CDrawContext* context) {
    if (bitmap) bitmap->draw(context, getViewSize(), VSTGUI::CPoint(0, 0), 1.0f);
    setDirty(false);
}

}  // namespace quorelle
