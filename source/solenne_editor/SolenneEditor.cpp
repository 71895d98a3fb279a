#include "SolenneEditor.h"

#include <string>

#include "framework_editor/EditorPalette.h"
#include "params/SolenneParams.h"
#include "solenne_editor/SolenneImageSet.h"
#include "solenne_editor/SolenneImages.h"
#include "vstgui/cfont.h"
#include "vstgui/cviewcontainer.h"

using namespace VSTGUI;

namespace quorelle {
namespace solenne {
namespace {

// The six continuous parameters, ids 0 to 5, one row each. A row's label is
// the parameter's name and unit from the table, with as many spaces between
// them as line the units up in the editor's font.
constexpr int32_t kRowCount = 6;
constexpr int kUnitGap[kRowCount] = {4, 4, 2, 2, 3, 3};

std::string rowLabel(int32_t id) {
    const ParamDescriptor& row = getParamDescriptors()[id];
    return std::string(row.name) + std::string(static_cast<size_t>(kUnitGap[id]), ' ') + row.units;
}

}  // namespace

SolenneEditor::SolenneEditor(QrParameterHost* parameters)
    : QrLayoutEditor(parameters), xAxisParam(kMasterMix), yAxisParam(kReverbTime) {}

SolenneEditor::~SolenneEditor() = default;

const ImageResource* SolenneEditor::getImageTable() { return kSolenneImages; }

const ImageResource* SolenneEditor::getImageTable2x() { return kSolenneImages2x; }

void SolenneEditor::getLayout(EditorLayout& layout) {
    layout.width = 338;
    layout.height = 298;
    layout.addImage(images::kLogo, 8, 2, 81, 36);
    for (int32_t id = 0; id < kRowCount; ++id) {
        const double y = 41 + 17 * id;
        layout.addLabel(8, y, 60, 15, rowLabel(id).c_str(), 0)
            .addHSlider(id, 95, y, 166, 15)
            .addValueDisplay(id, 263, y, 56, 15);
    }
    const ParamDescriptor& room = getParamDescriptors()[kRoomSize];
    const ParamDescriptor& spread = getParamDescriptors()[kErSpread];
    layout.addLabel(95, 7, 85, 10, "Room Size:", 0)
        .addOptionMenu(kRoomSize, 180, 4, 96, 15, room.listStrings, room.listCount)
        .addLabel(95, 22, 85, 10, "Early Reflection Spread:", 0)
        .addOptionMenu(kErSpread, 180, 21, 96, 15, spread.listStrings, spread.listCount)
        .addVSlider(kOutputLevelL, 8, 162, 27, 111)
        .addVSlider(kOutputLevelR, 46, 162, 27, 111)
        .addLabel(10, 273, 60, 10, "Output Level", 0);
}

void SolenneEditor::createViews(CViewContainer* frame) {
    QrLayoutEditor::createViews(frame);

    // The pad's axis choices: the six row parameters by name.
    const char* axisNames[kRowCount];
    for (int32_t id = 0; id < kRowCount; ++id) axisNames[id] = getParamDescriptors()[id].name;
    makeLabel(frame, toPixelRect(83, 146, 10, 12), "X", 0)->setFontColor(kColorAccent);
    COptionMenu* xMenu =
        makeOptionMenu(frame, kXAxisMenuTag, toPixelRect(95, 146, 96, 15), axisNames, kRowCount, false);
    makeLabel(frame, toPixelRect(208, 146, 10, 12), "Y", 0)->setFontColor(kColorAccent);
    COptionMenu* yMenu =
        makeOptionMenu(frame, kYAxisMenuTag, toPixelRect(220, 146, 96, 15), axisNames, kRowCount, false);
    xMenu->setValue(static_cast<float>(xAxisParam));
    xMenu->setCurrent(xAxisParam, true);
    yMenu->setValue(static_cast<float>(yAxisParam));
    yMenu->setCurrent(yAxisParam, true);

    // Below the "Output Level" label, clear of the pad, in the palette's colours.
    linkCheckBox = new CCheckBox(toPixelRect(10, 284, 40, 11), this, kLinkTag, "Lock", nullptr, 0);
    linkCheckBox->setValue(outputsLinked ? 1.0f : 0.0f);
    linkCheckBox->setFontColor(kColorText);
    linkCheckBox->setFont(kNormalFontSmall);
    linkCheckBox->setBoxFrameColor(kColorSliderFrame);
    linkCheckBox->setBoxFillColor(kColorSliderBack);
    linkCheckBox->setCheckMarkColor(kColorAccent);
    linkCheckBox->setTransparency(true);
    frame->addView(linkCheckBox);

    xyPad = new QrXYPad(toPixelRect(78, 161, 253, 134), this);
    xyPad->setParams(xAxisParam, yAxisParam);
    frame->addView(xyPad);
    addPad(xyPad);

    // Readouts of the controls without a value text, shown while they are
    // dragged: the output levels above their sliders, the pad's values over
    // its corner. They come last, on top of everything.
    CTextLabel* levelReadout = makeReadout(frame, toPixelRect(8, 144, 70, 14));
    addReadout(findBoundControl(kOutputLevelL), levelReadout, "L ");
    addReadout(findBoundControl(kOutputLevelR), levelReadout, "R ");
    xyPad->setReadout(makeReadout(frame, CRect(0, 0, 170, 20)));
}

void SolenneEditor::valueChanged(CControl* control) {
    if (!control) return;
    const int32_t tag = control->getTag();
    if (tag == kXAxisMenuTag || tag == kYAxisMenuTag) {
        const auto index = static_cast<int32_t>(control->getValue() + 0.5f);
        (tag == kXAxisMenuTag ? xAxisParam : yAxisParam) = index;
        if (xyPad) xyPad->setParams(xAxisParam, yAxisParam);
        return;
    }
    if (tag == kLinkTag) {
        outputsLinked = control->getValue() >= 0.5f;
        return;
    }
    if (outputsLinked && (tag == kOutputLevelL || tag == kOutputLevelR) && parameters) {
        const double v = control->getValueNormalized();
        const int32_t partner = tag == kOutputLevelL ? kOutputLevelR : kOutputLevelL;
        parameters->beginEdit(partner);
        parameters->performEdit(partner, v);
        parameters->endEdit(partner);
    }
    QrLayoutEditor::valueChanged(control);
}

}  // namespace solenne
}  // namespace quorelle
