/*
 * Ties the shared edit controller to the reverb's parameter table, presets and editor; both
 * functions that allocate turn std::bad_alloc into a null pointer instead of letting it out.
 */
#include "SolenneController.h"

#include <new>

#include "params/FactoryPresets.h"
#include "params/SolenneParams.h"
#ifndef SOLENNE_NO_EDITOR
#include "solenne_editor/SolenneEditor.h"
#include "vst3_editor/QrPlugView.h"
#endif

using namespace Steinberg;

namespace quorelle {
namespace solenne {

SolenneController::SolenneController()
    : QrEditController(getParamDescriptors(), kNumParams, kNumDesignParams, &getPreDelayInUseDescriptor(),
                       1) {}

SolenneController::~SolenneController() = default;

IPlugView* SolenneController::createEditor() {
#ifdef SOLENNE_NO_EDITOR
    // A build without the editor: hosts show their own view of the parameters.
    return nullptr;
#else
    try {
        // The view receives a function that builds the editor, not a finished editor; the lambda
        // captures nothing, so it holds no pointer to this controller.
        return new QrPlugView(this, [](QrParameterHost* parameters) -> std::unique_ptr<QrEditor> {
            return std::make_unique<SolenneEditor>(parameters);
        });
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
#endif
}

const std::vector<FactoryPreset>* SolenneController::getFactoryPresets() { return &getFactoryPresetList(); }

FUnknown* SolenneController::createInstance(void* /*context*/) {
    try {
        // The cast settles which base's address leaves as FUnknown: the one reached through
        // IEditController.
        return static_cast<Vst::IEditController*>(new SolenneController());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace solenne
}  // namespace quorelle
