#pragma once
// Solenne's editor: the layout (logo, six parameter rows, room and spread
// menus, output level sliders, and in a column beside them Low Cut, High
// Cut, Width, Modulation, the Freeze switch, Ducking and the PreDelay Sync
// menu) plus an XY pad whose axes the user picks from two menus, and a "Lock"
// check box that moves the output levels together. While PreDelay Sync is
// not Off, the PreDelay slider shows the pre-delay in use, greyed, and takes
// no edits.

#include <cstdint>

#include "framework_editor/QrLayoutEditor.h"
#include "framework_editor/QrXYPad.h"
#include "vstgui/controls/ccheckbox.h"

namespace quorelle {
namespace solenne {

class SolenneEditor : public QrLayoutEditor {
public:
    /// Tags of the editor's own controls; they are not parameter ids.
    static constexpr int32_t kXAxisMenuTag = 100;
    static constexpr int32_t kYAxisMenuTag = 101;
    static constexpr int32_t kLinkTag = 102;

    explicit SolenneEditor(QrParameterHost* parameters);
    ~SolenneEditor() override;

    void getLayout(EditorLayout& layout) override;
    const ImageResource* getImageTable() override;
    const ImageResource* getImageTable2x() override;
    void createViews(VSTGUI::CViewContainer* frame) override;
    void valueChanged(VSTGUI::CControl* control) override;

private:
    VSTGUI::CCheckBox* linkCheckBox = nullptr;
    QrXYPad* xyPad = nullptr;
    int32_t xAxisParam;
    int32_t yAxisParam;
    bool outputsLinked = true;
};

}  // namespace solenne
}  // namespace quorelle
