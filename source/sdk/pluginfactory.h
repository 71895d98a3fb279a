#pragma once
// The VST3 class factory a module hands to its host: the factory's own record,
// the registered classes (8-bit and UTF-16 records) and their creation functions.

#include <atomic>
#include <vector>

#include "pluginterfaces/base/ipluginbase.h"

namespace Steinberg {

/// Creates one instance of a registered class; answers its interface or nullptr.
using FactoryCreateFunction = FUnknown* (*)(void* context);

class CPluginFactory : public IPluginFactory3 {
public:
    explicit CPluginFactory(const PFactoryInfo& info);
    virtual ~CPluginFactory();

    CPluginFactory(const CPluginFactory&) = delete;
    CPluginFactory& operator=(const CPluginFactory&) = delete;

    /// Adds a class; the order of registration is the order the host sees.
    bool registerClass(const PClassInfo2& info, FactoryCreateFunction create, void* context = nullptr);

    // FUnknown
    tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override;
    uint32 PLUGIN_API addRef() override;
    uint32 PLUGIN_API release() override;

    // IPluginFactory
    tresult PLUGIN_API getFactoryInfo(PFactoryInfo* info) override;
    int32 PLUGIN_API countClasses() override;
    tresult PLUGIN_API getClassInfo(int32 index, PClassInfo* info) override;
    tresult PLUGIN_API createInstance(FIDString cid, FIDString iid, void** obj) override;
    // IPluginFactory2
    tresult PLUGIN_API getClassInfo2(int32 index, PClassInfo2* info) override;
    // IPluginFactory3
    tresult PLUGIN_API getClassInfoUnicode(int32 index, PClassInfoW* info) override;
    tresult PLUGIN_API setHostContext(FUnknown* context) override;

private:
    struct ClassEntry {
        PClassInfo2 info8;
        PClassInfoW info16;
        FactoryCreateFunction create;
        void* context;
    };

    const ClassEntry* entryAt(int32 index) const;

    std::atomic<uint32> refCount_{1};
    PFactoryInfo factoryInfo_;
    std::vector<ClassEntry> classes_;
    FUnknown* hostContext_ = nullptr;
};

/// The module's one factory while it exists (nullptr before the first request
/// and after the host released the last reference).
extern IPluginFactory* gPluginFactory;

}  // namespace Steinberg
