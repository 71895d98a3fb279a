#include "SolenneController.h"

#include <new>

#include "solenne/SolenneEditor.h"
#include "solenne/SolenneParams.h"

using namespace Steinberg;

namespace quorelle {
namespace solenne {

SolenneController::SolenneController() : QrEditController(getParamDescriptors(), kNumParams) {}

SolenneController::~SolenneController() = default;

IPlugView* SolenneController::createEditor() {
    auto* editor = new (std::nothrow) SolenneEditor(this);
    return editor;
}

const std::vector<FactoryPreset>* SolenneController::getFactoryPresets() { return &getFactoryPresetList(); }

FUnknown* SolenneController::createInstance(void* /*context*/) {
    auto* controller = new (std::nothrow) SolenneController();
    return controller ? static_cast<Vst::IEditController*>(controller) : nullptr;
}

}  // namespace solenne
}  // namespace quorelle
