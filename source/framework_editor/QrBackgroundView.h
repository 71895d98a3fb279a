#pragma once
// The editor's background panel: a fill with a one-pixel border.

#include "vstgui/cview.h"

namespace quorelle {

class QrBackgroundView : public VSTGUI::CView {
public:
    explicit QrBackgroundView(const VSTGUI::CRect& rect) : CView(rect) {}
    ~QrBackgroundView() override = default;

    void draw(VSTGUI::CDrawContext* context) override;
};

}  // namespace quorelle
