#include "SolenneEditor.h"

#include <algorithm>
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

std::string label(int32_t id, int gap) {
    const ParamDescriptor& row = getParamDescriptors()[id];
    return std::string(row.name) + std::string(static_cast<size_t>(gap), ' ') + row.units;
}

// The face of the ten parameters: 338 x 298 layout units, 631 x 600 pixels.
constexpr double kFaceHeight = 298;

// Beside it, from the first whole pixel right of it, a column for the
// parameters added since; the border runs round both. Each parameter takes
// two of the face's 17-unit rows, level with the rows of the face: its name
// (a slider's with its unit, two spaces between) and a slider's value text,
// then its control below them: a slider, the switch or the menu. One row is
// left below the last.
constexpr double kColumnLeft = toLayoutX(631);
constexpr double kColumnWidth = toLayoutX(257);
enum ColumnControl { kColumnSlider, kColumnSwitch, kColumnMenu };
struct ColumnRow {
    int32_t id;
    ColumnControl control;
};
constexpr int32_t kColumnCount = 7;
constexpr ColumnRow kColumnRows[kColumnCount] = {
    {kLowCut, kColumnSlider},     {kHighCut, kColumnSlider}, {kStereoWidth, kColumnSlider},
    {kModulation, kColumnSlider}, {kFreeze, kColumnSwitch},  {kDucking, kColumnSlider},
    {kPreDelaySync, kColumnMenu},
};

// The pad's axis choices, menu entry by entry: the six rows of the face, then
// the continuous parameters of the column. Entries keep their places; new
// ones go at the end.
constexpr int32_t kAxisCount = 11;
constexpr int32_t kAxisParams[kAxisCount] = {kPreDelay,    kDiffusion,  kBrightness, kReverbTime,
                                             kEarlyLate,   kMasterMix,  kLowCut,     kHighCut,
                                             kStereoWidth, kModulation, kDucking};

int32_t axisEntryOf(int32_t id) {
    for (int32_t entry = 0; entry < kAxisCount; ++entry)
        if (kAxisParams[entry] == id) return entry;
    return 0;
}

}  // namespace

SolenneEditor::SolenneEditor(QrParameterHost* parameters)
    : QrLayoutEditor(parameters), xAxisParam(kMasterMix), yAxisParam(kReverbTime) {}

SolenneEditor::~SolenneEditor() = default;

const ImageResource* SolenneEditor::getImageTable() { return kSolenneImages; }

const ImageResource* SolenneEditor::getImageTable2x() { return kSolenneImages2x; }

void SolenneEditor::getLayout(EditorLayout& layout) {
    layout.width = kColumnLeft + kColumnWidth;
    layout.height = kFaceHeight;
    layout.addImage(images::kLogo, 8, 2, 81, 36);
    for (int32_t id = 0; id < kRowCount; ++id) {
        const double y = 41 + 17 * id;
        layout.addLabel(8, y, 60, 15, label(id, kUnitGap[id]).c_str(), 0)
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

    const double x = kColumnLeft + 8;
    layout.addLabel(x, 24, 120, 15, "Reverberation", 0);
    for (int32_t row = 0; row < kColumnCount; ++row) {
        const int32_t id = kColumnRows[row].id;
        const ParamDescriptor& param = getParamDescriptors()[id];
        const double y = 41 + 34 * row;
        switch (kColumnRows[row].control) {
            case kColumnSlider:
                layout.addLabel(x, y, 60, 15, label(id, 2).c_str(), 0)
                    .addValueDisplay(id, x + 64, y, 56, 15)
                    .addHSlider(id, x, y + 17, 120, 15);
                break;
            case kColumnSwitch:
                layout.addLabel(x, y, 120, 15, param.name, 0).addSwitch(id, x, y + 17, 56, 15);
                break;
            case kColumnMenu:
                layout.addLabel(x, y, 120, 15, param.name, 0)
                    .addOptionMenu(id, x, y + 17, 56, 15, param.listStrings, param.listCount);
                break;
        }
    }
}

void SolenneEditor::createViews(CViewContainer* frame) {
    QrLayoutEditor::createViews(frame);

    // Synced to the host's tempo, the pre-delay in use is a note length: the
    // PreDelay slider shows it and keeps the user's own value for later.
    followReportedValue(kPreDelay, kPreDelayInUse,
                        [this] { return hasParam(kPreDelaySync) && paramNormalized(kPreDelaySync) > 0.0; });

    // The pad's axis choices by name.
    const char* axisNames[kAxisCount];
    for (int32_t entry = 0; entry < kAxisCount; ++entry)
        axisNames[entry] = getParamDescriptors()[kAxisParams[entry]].name;
    makeLabel(frame, toPixelRect(83, 146, 10, 12), "X", 0)->setFontColor(kColorAccent);
    COptionMenu* xMenu =
        makeOptionMenu(frame, kXAxisMenuTag, toPixelRect(95, 146, 96, 15), axisNames, kAxisCount, false);
    makeLabel(frame, toPixelRect(208, 146, 10, 12), "Y", 0)->setFontColor(kColorAccent);
    COptionMenu* yMenu =
        makeOptionMenu(frame, kYAxisMenuTag, toPixelRect(220, 146, 96, 15), axisNames, kAxisCount, false);
    xMenu->setValue(static_cast<float>(axisEntryOf(xAxisParam)));
    xMenu->setCurrent(axisEntryOf(xAxisParam), true);
    yMenu->setValue(static_cast<float>(axisEntryOf(yAxisParam)));
    yMenu->setCurrent(axisEntryOf(yAxisParam), true);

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
        const int32_t entry = std::clamp(static_cast<int32_t>(control->getValue() + 0.5f), 0, kAxisCount - 1);
        (tag == kXAxisMenuTag ? xAxisParam : yAxisParam) = kAxisParams[entry];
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
