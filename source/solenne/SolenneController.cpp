#include "SolenneController.h"

#include <new>

#include "params/FactoryPresets.h"
#include "params/SolenneParams.h"
#include "solenne/SolenneEditor.h"

using namespace Steinberg;

namespace quorelle {
namespace solenne {

SolenneController::SolenneController() : QrEditController(getParamDescriptors(), kNumParams) {}

SolenneController::~SolenneController() = default;

IPlugView* SolenneController::createEditor() {
    try {
        return new SolenneEditor(this);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

const std::vector<FactoryPreset>* SolenneController::getFactoryPresets() { return &getFactoryPresetList(); }

FUnknown* SolenneController::createInstance(void* /*context*/) {
    try {
        return static_cast<Vst::IEditController*>(new SolenneController());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace solenne
}  // namespace quorelle
