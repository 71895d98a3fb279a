#pragma once
// An editor built from a layout description: a background panel, then one
// styled view per element, every control listening to the editor, and the
// parameter-bound controls and value labels registered for the refresh.

#include "framework_editor/EditorLayout.h"
#include "framework_editor/ImageResource.h"
#include "framework_editor/QrEditor.h"
#include "vstgui/controls/coptionmenu.h"
#include "vstgui/controls/cslider.h"
#include "vstgui/controls/ctextlabel.h"
#include "vstgui/controls/ctogglebutton.h"

namespace quorelle {

class QrLayoutEditor : public QrEditor {
public:
    using QrEditor::QrEditor;

    void createViews(VSTGUI::CViewContainer* frame) override;
    /// The layout's design size in whole pixels.
    void getEditorSize(VSTGUI::CRect& rect) override;

    /// Describes the face; must answer the same layout every time.
    virtual void getLayout(EditorLayout& layout) = 0;
    /// The embedded images; none in the base.
    virtual const ImageResource* getImageTable();
    /// The same images made at twice the size, under the same names, for
    /// high-resolution screens; none in the base.
    virtual const ImageResource* getImageTable2x();

    // View factories: each adds its view to `container` (rect in pixels) and returns it.
    VSTGUI::CTextLabel* makeLabel(VSTGUI::CViewContainer* container, const VSTGUI::CRect& rect,
                                  const std::string& text, int32_t align);
    VSTGUI::CHorizontalSlider* makeHSlider(VSTGUI::CViewContainer* container, int32_t paramId,
                                           const VSTGUI::CRect& rect);
    VSTGUI::CVerticalSlider* makeVSlider(VSTGUI::CViewContainer* container, int32_t paramId,
                                         const VSTGUI::CRect& rect);
    /// A parameter's display text, right-aligned; a click on it opens a text
    /// field to type a value (openTextEntry).
    VSTGUI::CTextLabel* makeValueDisplay(VSTGUI::CViewContainer* container, int32_t paramId,
                                         const VSTGUI::CRect& rect);
    /// A hidden, framed label for a readout (addReadout, QrXYPad::setReadout);
    /// it takes no mouse. Add it after the views it may cover.
    VSTGUI::CTextLabel* makeReadout(VSTGUI::CViewContainer* container, const VSTGUI::CRect& rect);
    VSTGUI::COptionMenu* makeOptionMenu(VSTGUI::CViewContainer* container, int32_t paramId,
                                        const VSTGUI::CRect& rect, const char* const* listStrings,
                                        int32_t listCount, bool registerControl);
    /// An on/off button that shows the parameter's display texts of off and on.
    VSTGUI::CToggleButton* makeSwitch(VSTGUI::CViewContainer* container, int32_t paramId,
                                      const VSTGUI::CRect& rect);
    void makeImageView(VSTGUI::CViewContainer* container, const ImageResource* table, const std::string& name,
                       const VSTGUI::CRect& rect);

private:
    template <typename Slider>
    Slider* addBoundSlider(VSTGUI::CViewContainer* container, Slider* slider);
};

}  // namespace quorelle
