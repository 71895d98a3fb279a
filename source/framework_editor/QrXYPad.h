#pragma once
// A pad that edits two parameters at once: the puck's horizontal position is
// one parameter's normalized value, its vertical position (up is 1) another's.
// Values map to the pad (its whole pixels) inset by half the puck, so the
// whole puck stays inside at 0 and 1; a click maps back the same way, so
// clicking the puck gives the values it shows. Clicking or dragging moves both to the point;
// with Shift held the values move a tenth as far as the pointer, from where
// they were when Shift went down. Not a control: it edits through the
// editor's parameter operations; the editor's refresh (refresh()) repaints
// it when its values change. It shows the values the editor shows (a
// parameter that follows a reported value shows that one), and a gesture
// leaves an axis alone whose parameter follows one when it starts.

#include <cstdint>

#include "vstgui/controls/ctextlabel.h"
#include "vstgui/cview.h"

namespace quorelle {

class QrEditor;

class QrXYPad : public VSTGUI::CView {
public:
    /// Width and height of the puck, in pixels.
    static constexpr double kPuckSize = 8;

    /// `editor` may be none: the puck then sits in the middle and nothing is sent.
    QrXYPad(const VSTGUI::CRect& rect, QrEditor* editor);
    ~QrXYPad() override = default;

    /// The parameters of the two axes; -1 for none.
    void setParams(int32_t xId, int32_t yId);
    int32_t getXParam() const { return xParamId; }
    int32_t getYParam() const { return yParamId; }
    /// A label (in the pad's container, not taking the mouse) that shows both
    /// values while a gesture lasts, over the pad's top-left corner (top-right
    /// when the puck is there); hidden otherwise.
    void setReadout(VSTGUI::CTextLabel* label);

    /// Marks the pad for repainting when its parameters' values differ from
    /// those it last drew.
    void refresh();
    /// The puck's rectangle for two normalized values: whole pixels, inside the pad.
    VSTGUI::CRect puckRect(double xNormalized, double yNormalized) const;

    void draw(VSTGUI::CDrawContext* context) override;
    VSTGUI::CMouseEventResult onMouseDown(VSTGUI::CPoint& where,
                                          const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseUp(VSTGUI::CPoint& where, const VSTGUI::CButtonState& buttons) override;
    VSTGUI::CMouseEventResult onMouseMoved(VSTGUI::CPoint& where,
                                           const VSTGUI::CButtonState& buttons) override;
    /// A gesture broken off (the editor closing mid-drag) ends both edits.
    VSTGUI::CMouseEventResult onMouseCancel() override;

private:
    /// The pad's whole pixels inset by half the puck: where the puck's centre goes.
    VSTGUI::CRect valueArea() const;
    double xValue() const;
    double yValue() const;
    /// Sends both values to the editor and repaints.
    void setValues(double xn, double yn);
    /// Sets the values under the pointer.
    void setValuesAt(const VSTGUI::CPoint& p);
    void updateReadout();

    QrEditor* editor;
    int32_t xParamId = -1;
    int32_t yParamId = -1;
    bool dragging = false;
    /// The axes the gesture edits.
    bool xEditing = false;
    bool yEditing = false;
    // The drag: once Shift has been held, the values follow the pointer's
    // travel from the anchor instead of its position.
    bool fine = false;
    bool relative = false;
    VSTGUI::CPoint anchor;
    VSTGUI::CPoint last;
    double anchorX = 0, anchorY = 0;
    double currentX = 0, currentY = 0;
    /// The values last drawn; negative before the first drawing.
    double drawnX = -1, drawnY = -1;
    VSTGUI::CTextLabel* readout = nullptr;
};

}  // namespace quorelle
