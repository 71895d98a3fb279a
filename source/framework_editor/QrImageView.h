#pragma once
// One embedded image, drawn at its natural size from the view's top-left
// corner and cropped to the view; never scaled.

#include "vstgui/cbitmap.h"
#include "vstgui/cview.h"

namespace quorelle {

class QrImageView : public VSTGUI::CView {
public:
    /// Takes over the caller's reference to `bitmap` (which may be none).
    QrImageView(const VSTGUI::CRect& rect, VSTGUI::SharedPointer<VSTGUI::CBitmap> bitmap)
        : CView(rect), bitmap(std::move(bitmap)) {}
    ~QrImageView() override = default;

    void draw(VSTGUI::CDrawContext* context) override;

private:
    VSTGUI::SharedPointer<VSTGUI::CBitmap> bitmap;
};

}  // namespace quorelle
