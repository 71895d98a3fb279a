/*
 * Adapts the editor's integer parameter ids to the edit controller's calls, keeping no values
 * here, so every read asks the controller afresh.
 */
#include "vst3_editor/QrControllerParameters.h"

namespace quorelle {

using Steinberg::Vst::ParamID;

// Dereferences `controller` at once, so null is not allowed; a view without a controller cannot
// construct this.
QrControllerParameters::QrControllerParameters(QrEditController* controller)
    : QrParameterHost(controller->getParamRegistry(), &controller->getReportedRegistry()),
      controller(controller) {}

double QrControllerParameters::normalized(int32_t id) const {
    return controller->getParamNormalized(static_cast<ParamID>(id));
}

void QrControllerParameters::beginEdit(int32_t id) { controller->beginEdit(static_cast<ParamID>(id)); }

void QrControllerParameters::performEdit(int32_t id, double normalized) {
    const auto pid = static_cast<ParamID>(id);
    // Set first, so a read through normalized() while the host handles the edit already finds the
    // new value.
    static_cast<Steinberg::Vst::IEditController*>(controller)->setParamNormalized(pid, normalized);
    controller->performEdit(pid, normalized);
}

void QrControllerParameters::endEdit(int32_t id) { controller->endEdit(static_cast<ParamID>(id)); }

void QrControllerParameters::onRefresh() {
    if (controller->hasDeferred()) controller->sendDeferred();
}

}  // namespace quorelle
