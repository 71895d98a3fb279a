#pragma once
// The host-application object passed to a plug-in's initialize() and factory.

#include "public.sdk/source/vst/hosting/hostclasses.h"

namespace vsthost {

class HostContext : public Steinberg::Vst::HostApplication {
public:
    Steinberg::tresult PLUGIN_API getName(Steinberg::Vst::String128 name) override {
        static const char16_t kName[] = u"Solenne Host";
        for (size_t i = 0; i < sizeof(kName) / sizeof(kName[0]); ++i)
            name[i] = static_cast<Steinberg::char16>(kName[i]);
        return Steinberg::kResultTrue;
    }
};

}  // namespace vsthost
