/*
 * Turns a layout description into VSTGUI views. createViews asks the subclass for the layout, puts
 * a background panel down first, then walks the elements in order and hands each to a factory that
 * styles one view and adds it to the frame, so later elements lie over earlier ones. Sliders,
 * switches and registered menus also go into boundControls, and value labels into valueDisplays,
 * the lists the base class refreshes from the host's values. Each control is made with the editor
 * as its listener and the parameter id as its tag, which is how a gesture finds its parameter.
 */
#include "QrLayoutEditor.h"

#include <cmath>

#include "framework_editor/EditorPalette.h"
#include "framework_editor/QrBackgroundView.h"
#include "framework_editor/QrImageView.h"
#include "vstgui/cfont.h"
#include "vstgui/cviewcontainer.h"

using namespace VSTGUI;

namespace quorelle {
namespace {

// 1 is centre and 2 is right; 0 and any other number fall back to left.
CHoriTxtAlign alignment(int32_t align) {
    return align == 1 ? kCenterText : align == 2 ? kRightText : kLeftText;
}

// A parameter's display text; a click on it opens a text field to type a value.
class ValueLabel : public CTextLabel {
public:
    ValueLabel(const CRect& rect, QrEditor* editor, int32_t paramId)
        : CTextLabel(rect, "", nullptr, 0), editor(editor), paramId(paramId) {}

    CMouseEventResult onMouseDown(CPoint&, const CButtonState& buttons) override {
        // Other buttons are left unhandled. The code returned for the left one tells the frame not
        // to track the mouse for this label, since the text field opened over it takes the input
        // from here on.
        if (!buttons.isLeftButton()) return kMouseEventNotHandled;
        editor->openTextEntry(this, paramId);
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }

private:
    QrEditor* editor;
    int32_t paramId;
};

// Wheel steps: a hundredth of the range per notch (a thousandth with Shift).
constexpr float kSliderWheelStep = 0.01f;

}  // namespace

// Every slider: 0 to 1 (the parameter's normalized value), frame, track and
// value bar; the parameter's default for the default-value gestures.
template <typename Slider>
Slider* QrLayoutEditor::addBoundSlider(CViewContainer* container, Slider* slider) {
    slider->setMin(0.0f);
    slider->setMax(1.0f);
    const double defaultValue = paramDefault(slider->getTag());
    // paramDefault answers -1 for an id the table does not know; the slider then keeps its own
    // default.
    if (defaultValue >= 0.0) slider->setDefaultValue(static_cast<float>(defaultValue));
    slider->setWheelInc(kSliderWheelStep);
    slider->setDrawStyle(CSlider::kDrawFrame | CSlider::kDrawBack | CSlider::kDrawValue);
    slider->setFrameWidth(1);
    slider->setFrameColor(kColorSliderFrame);
    slider->setBackColor(kColorSliderBack);
    slider->setValueColor(kColorAccent);
    container->addView(slider);
    // A bare pointer: the container owns the slider from addView on, so the entry is valid only
    // while the frame is open.
    boundControls.push_back(slider);
    return slider;
}

const ImageResource* QrLayoutEditor::getImageTable() { return nullptr; }

const ImageResource* QrLayoutEditor::getImageTable2x() { return nullptr; }

// Asks for the layout by itself, and createViews asks again after calling this. The two answers
// must agree, or the background panel would not fit the elements placed on it.
void QrLayoutEditor::getEditorSize(CRect& rect) {
    EditorLayout layout;
    getLayout(layout);
    // Whole pixels: the border lies on the last row and column, at every scale
    // that makes whole pixels of them.
    rect = CRect(0, 0, std::round(toPixelX(layout.width)), std::round(toPixelY(layout.height)));
}

void QrLayoutEditor::createViews(CViewContainer* frame) {
    CRect size;
    getEditorSize(size);
    frame->addView(new QrBackgroundView(size));

    EditorLayout layout;
    getLayout(layout);
    for (const LayoutElement& e : layout.elements) {
        const CRect rect = toPixelRect(e.x, e.y, e.w, e.h);
        switch (e.kind) {
            case kLabel:
                makeLabel(frame, rect, e.text, e.align);
                break;
            case kHSlider:
                makeHSlider(frame, e.paramId, rect);
                break;
            case kVSlider:
                makeVSlider(frame, e.paramId, rect);
                break;
            case kValueDisplay:
                makeValueDisplay(frame, e.paramId, rect);
                break;
            case kOptionMenu:
                // The final true registers the menu, so the refresh keeps it on the host's value.
                makeOptionMenu(frame, e.paramId, rect, e.listStrings, e.listCount, true);
                break;
            case kImage:
                // For an image, text holds the name to look up in the table, not a caption.
                makeImageView(frame, getImageTable(), e.text, rect);
                break;
            case kSwitch:
                makeSwitch(frame, e.paramId, rect);
                break;
            // An unknown kind adds no view; the remaining elements are still built.
            default:
                break;
        }
    }
}

CTextLabel* QrLayoutEditor::makeLabel(CViewContainer* container, const CRect& rect, const std::string& text,
                                      int32_t align) {
    auto* label = new CTextLabel(rect, text.c_str(), nullptr, 0);
    label->setFontColor(kColorText);
    label->setHoriAlign(alignment(align));
    label->setTransparency(true);
    label->setFont(kNormalFontSmall);
    container->addView(label);
    return label;
}

CHorizontalSlider* QrLayoutEditor::makeHSlider(CViewContainer* container, int32_t paramId,
                                               const CRect& rect) {
    // The handle's travel is the width cut to whole pixels, so 120.7 gives 120. No bitmaps are
    // passed for handle and background, because addBoundSlider sets the slider to draw its own
    // frame, track and value bar.
    return addBoundSlider(container,
                          new CHorizontalSlider(rect, this, paramId, 0, static_cast<int32_t>(rect.getWidth()),
                                                nullptr, nullptr, CPoint(0, 0), kLeft));
}

CVerticalSlider* QrLayoutEditor::makeVSlider(CViewContainer* container, int32_t paramId, const CRect& rect) {
    // Built like the horizontal slider, with the height as travel; kBottom puts the minimum at the
    // bottom, so the bar grows upwards.
    return addBoundSlider(container,
                          new CVerticalSlider(rect, this, paramId, 0, static_cast<int32_t>(rect.getHeight()),
                                              nullptr, nullptr, CPoint(0, 0), kBottom));
}

CTextLabel* QrLayoutEditor::makeValueDisplay(CViewContainer* container, int32_t paramId, const CRect& rect) {
    auto* label = new ValueLabel(rect, this, paramId);
    label->setFontColor(kColorText);
    label->setHoriAlign(kRightText);
    label->setTransparency(true);
    label->setFont(kNormalFontSmall);
    container->addView(label);
    // The label starts empty; this entry is what gets it its text, at the next sync from the host.
    valueDisplays.push_back({label, paramId});
    return label;
}

COptionMenu* QrLayoutEditor::makeOptionMenu(CViewContainer* container, int32_t paramId, const CRect& rect,
                                            const char* const* listStrings, int32_t listCount,
                                            bool registerControl) {
    auto* menu = new COptionMenu(rect, this, paramId, nullptr, nullptr, 0);
    // Each entry is tagged with its index. A null list or a null string still adds an empty entry,
    // so the positions of the others do not shift.
    for (int32_t i = 0; i < listCount; ++i)
        menu->addEntry(listStrings && listStrings[i] ? listStrings[i] : "", i, CMenuItem::kNoFlags);
    menu->setFontColor(kColorText);
    menu->setBackColor(kColorMenuBack);
    menu->setFrameColor(kColorFrame);
    menu->setFrameWidth(1);
    menu->setFont(kNormalFontSmall);
    // With no entries there is nothing to select.
    if (listCount > 0) menu->setCurrent(0, true);
    container->addView(menu);
    // An unregistered menu still reports to the editor, but the refresh does not set it and
    // findBoundControl does not find it.
    if (registerControl) boundControls.push_back(menu);
    return menu;
}

CToggleButton* QrLayoutEditor::makeSwitch(CViewContainer* container, int32_t paramId, const CRect& rect) {
    // The captions are the parameter's texts at the two ends of its range, read once here.
    // paramText is empty for an unknown id, and the button then says Off and On.
    const std::string off = paramText(paramId, 0.0), on = paramText(paramId, 1.0);
    auto* button = new CToggleButton(rect, this, paramId, off.empty() ? "Off" : off.c_str(),
                                     on.empty() ? "On" : on.c_str());
    button->setMin(0.0f);
    button->setMax(1.0f);
    button->setFont(kNormalFontSmall);
    button->setFontColor(kColorText);
    button->setOnFontColor(kColorText);
    button->setFrameColor(kColorSliderFrame);
    button->setOffFillColor(kColorSliderBack);
    button->setOnFillColor(kColorAccent);
    container->addView(button);
    boundControls.push_back(button);
    return button;
}

CTextLabel* QrLayoutEditor::makeReadout(CViewContainer* container, const CRect& rect) {
    auto* label = new CTextLabel(rect, "", nullptr, 0);
    label->setFontColor(kColorText);
    label->setBackColor(kColorMenuBack);
    label->setFrameColor(kColorFrame);
    label->setFrameWidth(1);
    label->setFont(kNormalFontSmaller);
    // Stays hidden until a gesture shows it, and ignores the mouse so that it cannot take the
    // pointer from the control it covers.
    label->setVisible(false);
    label->setMouseEnabled(false);
    container->addView(label);
    return label;
}

void QrLayoutEditor::makeImageView(CViewContainer* container, const ImageResource* table,
                                   const std::string& name, const CRect& rect) {
    SharedPointer<CBitmap> bitmap = findImage(table, name.c_str());
    // A name the table lacks, or a missing table entry, adds no view at all.
    if (!bitmap) return;
    // The double-size version has to be attached before the next line, which moves the bitmap into
    // the view and leaves this pointer empty.
    addDoubleSizeImage(bitmap.get(), getImageTable2x(), name.c_str());
    container->addView(new QrImageView(rect, std::move(bitmap)));
}

}  // namespace quorelle
