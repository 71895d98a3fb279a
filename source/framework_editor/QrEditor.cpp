#include "QrEditor.h"

#include <cmath>

#include "framework/QrEditController.h"
#include "vstgui/cframe.h"

using namespace VSTGUI;

namespace quorelle {

QrEditor::QrEditor(QrEditController* controller) : VSTGUIEditor(controller), editController(controller) {
    setIdleRate(80);
}

QrEditor::~QrEditor() = default;

void QrEditor::getEditorSize(CRect& rect) { rect = CRect(0, 0, 400, 300); }

bool QrEditor::getFrameSize(CRect& size) {
    if (frame) return VSTGUIEditor::getFrameSize(size);
    getEditorSize(size);
    return true;
}

bool PLUGIN_API QrEditor::open(void* parent, const PlatformType& platformType) {
    if (frame) return false;
    CRect size;
    getEditorSize(size);
    frame = new CFrame(size, this);
    if (!frame->open(parent, platformType)) {
        frame->forget();
        frame = nullptr;
        return false;
    }
    createViews(frame);
    isOpening = false;
    syncFromController();
    frame->setDirty(true);
    return true;
}

void PLUGIN_API QrEditor::close() {
    if (!frame) return;
    frame->close();
    frame = nullptr;
    boundControls.clear();
    valueDisplays.clear();
}

CMessageResult QrEditor::notify(CBaseObject* sender, IdStringPtr message) {
    const CMessageResult result = VSTGUIEditor::notify(sender, message);
    if (message == CVSTGUITimer::kMsgTimer) syncFromController();
    return result;
}

void QrEditor::syncFromController() {
    if (!frame || !editController) return;
    isSyncing = true;
    for (CControl* control : boundControls) {
        const int32_t id = control->getTag();
        if (!hasParam(id)) continue;
        const double v = editController->getParamNormalized(static_cast<Steinberg::Vst::ParamID>(id));
        if (std::fabs(static_cast<double>(control->getValueNormalized()) - v) > 1e-6) {
            control->setValueNormalized(static_cast<float>(v));
            control->setDirty(true);
        }
    }
    for (const ValueDisplay& display : valueDisplays) {
        const auto id = static_cast<Steinberg::Vst::ParamID>(display.paramId);
        const std::string text =
            editController->getParamRegistry().formatValue(id, editController->getParamNormalized(id));
        if (display.label->getText().getString() != text) {
            display.label->setText(text);
            display.label->setDirty(true);
        }
    }
    isSyncing = false;
}

void QrEditor::valueChanged(CControl* control) {
    if (isOpening || isSyncing || !control || !editController) return;
    const auto id = static_cast<Steinberg::Vst::ParamID>(control->getTag());
    const double v = control->getValueNormalized();
    static_cast<Steinberg::Vst::IEditController*>(editController)->setParamNormalized(id, v);
    editController->performEdit(id, v);
}

void QrEditor::controlBeginEdit(CControl* control) {
    if (control && editController && hasParam(control->getTag()))
        editController->beginEdit(static_cast<Steinberg::Vst::ParamID>(control->getTag()));
}

void QrEditor::controlEndEdit(CControl* control) {
    if (control && editController && hasParam(control->getTag()))
        editController->endEdit(static_cast<Steinberg::Vst::ParamID>(control->getTag()));
}

bool QrEditor::hasParam(int32_t id) const {
    return editController && editController->getParamRegistry().find(static_cast<uint32_t>(id)) != nullptr;
}

double QrEditor::paramNormalized(int32_t id) const {
    return editController ? editController->getParamNormalized(static_cast<Steinberg::Vst::ParamID>(id))
                          : 0.0;
}

void QrEditor::beginParamEdit(int32_t id) {
    if (editController) editController->beginEdit(static_cast<Steinberg::Vst::ParamID>(id));
}

void QrEditor::endParamEdit(int32_t id) {
    if (editController) editController->endEdit(static_cast<Steinberg::Vst::ParamID>(id));
}

void QrEditor::performParamEdit(int32_t id, double normalized) {
    if (!editController) return;
    const auto pid = static_cast<Steinberg::Vst::ParamID>(id);
    static_cast<Steinberg::Vst::IEditController*>(editController)->setParamNormalized(pid, normalized);
    editController->performEdit(pid, normalized);
}

}  // namespace quorelle
