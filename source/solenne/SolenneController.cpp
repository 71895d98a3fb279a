#include "SolenneController.h"

#include <new>

#include "solenne/SolenneParams.h"

using namespace Steinberg;

namespace quorelle {
namespace solenne {

SolenneController::SolenneController() : QrEditController(getParamDescriptors(), kNumParams) {}

SolenneController::~SolenneController() = default;

// The editor arrives with the toolkit; until then the controller offers no view.
IPlugView* SolenneController::createEditor() { return nullptr; }

const std::vector<FactoryPreset>* SolenneController::getFactoryPresets() { return &getFactoryPresetList(); }

FUnknown* SolenneController::createInstance(void* /*context*/) {
    auto* controller = new (std::nothrow) SolenneController();
    return controller ? static_cast<Vst::IEditController*>(controller) : nullptr;
}

}  // namespace solenne
}  // namespace quorelle
