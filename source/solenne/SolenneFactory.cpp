// The module's factory: the vendor record and Solenne's two classes, processor first.

#include <new>

#include "SolenneController.h"
#include "SolenneIds.h"
#include "SolenneProcessor.h"
#include "SolenneVersion.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "sdk/moduleentry.h"
#include "sdk/pluginfactory.h"
#ifndef SOLENNE_NO_EDITOR
#include "vstgui/cfont.h"
#endif

using namespace Steinberg;

namespace Steinberg {

// Module start-up and shutdown: the editor library and its shared fonts
// (nothing to do in a build without the editor).
bool InitModule() {
#ifndef SOLENNE_NO_EDITOR
    VSTGUI::init(getModuleHandle());
#endif
    return true;
}

bool DeinitModule() {
#ifndef SOLENNE_NO_EDITOR
    VSTGUI::exit();
#endif
    return true;
}

}  // namespace Steinberg

extern "C" SMTG_EXPORT_SYMBOL IPluginFactory* PLUGIN_API GetPluginFactory() {
    using namespace quorelle::solenne;
    if (gPluginFactory) {
        gPluginFactory->addRef();
        return gPluginFactory;
    }
    static const PFactoryInfo factoryInfo(SOLENNE_VENDOR, SOLENNE_VENDOR_URL, SOLENNE_VENDOR_EMAIL,
                                          PFactoryInfo::kUnicode);
    CPluginFactory* factory = nullptr;
    try {
        factory = new CPluginFactory(factoryInfo);

        TUID cid;
        kProcessorUID.toTUID(cid);
        factory->registerClass(PClassInfo2(cid, PClassInfo::kManyInstances, kVstAudioEffectClass,
                                           SOLENNE_PROCESSOR_NAME, Vst::kDistributable, SOLENNE_SUBCATEGORIES,
                                           nullptr, SOLENNE_VERSION, SOLENNE_SDK_VERSION),
                               SolenneProcessor::createInstance);

        kControllerUID.toTUID(cid);
        factory->registerClass(
            PClassInfo2(cid, PClassInfo::kManyInstances, kVstComponentControllerClass,
                        SOLENNE_CONTROLLER_NAME, 0, "", nullptr, SOLENNE_VERSION, SOLENNE_SDK_VERSION),
            SolenneController::createInstance);
    } catch (const std::bad_alloc&) {
        // No exception may reach the host: without memory there is no factory.
        delete factory;
        return nullptr;
    }
    gPluginFactory = factory;
    return factory;
}
