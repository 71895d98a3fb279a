/*
 * Paints the panel in two passes over the same rectangle, with the fill first so that the border
 * drawn after it stays visible.
 */
#include "QrBackgroundView.h"

#include "framework_editor/EditorPalette.h"
#include "vstgui/cdrawcontext.h"

namespace quorelle {

void QrBackgroundView::draw(VSTGUI::CDrawContext* context) {
    const VSTGUI::CRect r = getViewSize();
    context->setDrawMode(VSTGUI::kAntiAliasing);
    context->setFillColor(kColorBackground);
    context->drawRect(r, VSTGUI::kDrawFilled);
    context->setFrameColor(kColorFrame);
    context->setLineWidth(1);
    context->drawRect(r, VSTGUI::kDrawStroked);
    setDirty(false);
}

}  // namespace quorelle
