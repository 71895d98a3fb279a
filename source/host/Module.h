#pragma once
// Loads a VST3 bundle as a Linux host does and gives access to its factory.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/base/smartpointer.h"

namespace vsthost {

/// The factory's own record, as text.
struct FactoryRecord {
    std::string vendor;
    std::string url;
    std::string email;
    int32_t flags = 0;
};

/// One class record. Texts come from the Unicode record when the factory has one.
struct ClassRecord {
    Steinberg::TUID cid{};
    std::string id;  ///< cid as 32 hex digits
    int32_t cardinality = 0;
    std::string category;
    std::string name;
    uint32_t classFlags = 0;
    std::string subCategories;
    std::string vendor;
    std::string version;
    std::string sdkVersion;
};

/// An opened module. Opening calls ModuleEntry; destruction releases the
/// factory, calls ModuleExit and unloads the library.
class Module {
public:
    using EntryFunction = bool (*)(void*);
    using BoolFunction = bool (*)();
    using FactoryFunction = Steinberg::IPluginFactory* (*)();

    /// Opens a bundle folder (`X.vst3`) or a module file (`.so`).
    /// On failure returns nullptr and sets `error` to the reason.
    static std::unique_ptr<Module> open(const std::string& path, std::string& error);
    ~Module();

    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    const std::string& libraryPath() const { return libraryPath_; }
    Steinberg::IPluginFactory* factory() const { return factory_.get(); }

    FactoryRecord factoryRecord() const;
    std::vector<ClassRecord> classes() const;

    /// Creates an instance of class `cid` and asks it for interface I; null on failure.
    template <typename I>
    Steinberg::IPtr<I> create(const Steinberg::TUID cid) const {
        void* obj = nullptr;
        if (!factory_ || factory_->createInstance(cid, I::iid, &obj) != Steinberg::kResultOk || !obj)
            return nullptr;
        return Steinberg::owned(static_cast<I*>(obj));
    }

    /// The module's exported entry points, for hosts' and tests' own calls.
    BoolFunction initDll() const { return initDll_; }
    BoolFunction exitDll() const { return exitDll_; }
    EntryFunction moduleEntry() const { return moduleEntry_; }
    BoolFunction moduleExit() const { return moduleExit_; }
    FactoryFunction getPluginFactory() const { return getPluginFactory_; }

private:
    Module() = default;

    void* handle_ = nullptr;
    std::string libraryPath_;
    Steinberg::IPtr<Steinberg::IPluginFactory> factory_;
    EntryFunction moduleEntry_ = nullptr;
    BoolFunction moduleExit_ = nullptr;
    BoolFunction initDll_ = nullptr;
    BoolFunction exitDll_ = nullptr;
    FactoryFunction getPluginFactory_ = nullptr;
    bool entered_ = false;
};

}  // namespace vsthost
