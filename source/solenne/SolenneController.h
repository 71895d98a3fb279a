#pragma once
// Solenne's edit controller: the framework controller bound to the reverb's
// parameter table, its factory presets and its editor.

#include "framework/QrEditController.h"

namespace quorelle {
namespace solenne {

class SolenneController : public QrEditController {
public:
    SolenneController();
    ~SolenneController() override;

    Steinberg::IPlugView* createEditor() override;
    const std::vector<FactoryPreset>* getFactoryPresets() override;

    /// The factory's creation function: a new controller as IEditController, or null.
    static Steinberg::FUnknown* createInstance(void* context);
};

}  // namespace solenne
}  // namespace quorelle
