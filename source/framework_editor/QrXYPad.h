#pragma once
// A pad that edits two parameters at once: the puck's horizontal position is
// one parameter's normalized value, its vertical position (up is 1) another's.
// Clicking or dragging moves both to the point. Not a control: it edits
// through the editor's parameter operations and reads its values when drawn.

#include <cstdint>

#include "vstgui/cview.h"

namespace quorelle {

class QrEditor;

class QrXYPad : public VSTGUI::CView {
public:
    /// `editor` may be none: the puck then sits in the middle and nothing is sent.
    QrXYPad(const VSTGUI::CRect& rect, QrEditor* editor);
    ~QrXYPad() override = default;

    /// The parameters of the two axes; -1 for none.
    void setParams(int32_t xId, int32_t yId);
    int32_t getXParam() const { return xParamId; }
    int32_t getYParam() const { return yParamId; }

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where,
                                          const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where,
                                           const VSTGUI::CButtonState& buttons) override;
    /// A gesture broken off (the editor closing mid-drag) ends both edits.
    VSTGUI::CMouseEventResult onMouseCancel() override;

private:
    void setFromPoint(const VSTGUI::CPoint& p);

    QrEditor* editor;
    int32_t xParamId = -1;
    int32_t yParamId = -1;
    bool dragging = false;
};

}  // namespace quorelle
