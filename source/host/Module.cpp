/*
 * Turns a path into a loaded VST3 module and reads its factory. Module::open() resolves a bundle
 * folder to the platform's binary, loads it, looks up the exports, runs the entry function and
 * only then asks for the factory. A failed step sets the error text and returns null, and the
 * destructor of the half-built Module undoes what was done so far, guided by handle_ and entered_.
 * factoryRecord() and classes() copy the factory's fixed-size records into strings.
 */
#include "Module.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif
#include <sys/stat.h>

#include <cstring>

#include "Strings.h"

using namespace Steinberg;

namespace vsthost {
namespace {

// stat follows symbolic links, so a link to a bundle folder counts as a folder. A path that can't
// be examined counts as none.
bool isDirectory(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

#ifdef _WIN32
// Windows bundles: Contents/x86_64-win/<name>.vst3 is the DLL.
constexpr const char* kBinaryFolder = "/Contents/x86_64-win/";
constexpr const char* kBinarySuffix = ".vst3";

// The first call asks for the length, the second fills the buffer. Because the byte count is
// passed explicitly, n leaves out a terminating null, which std::wstring supplies itself. An empty
// text or a failed conversion gives an empty string.
std::wstring widen(const std::string& utf8) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), static_cast<int>(utf8.size()), &wide[0], n);
    return wide;
}

void* loadLibrary(const std::string& path, std::string& error) {
    HMODULE module = LoadLibraryW(widen(path).c_str());
    if (!module) error = "cannot load the library (Windows error " + std::to_string(GetLastError()) + ")";
    return reinterpret_cast<void*>(module);
}

void unloadLibrary(void* handle) { FreeLibrary(reinterpret_cast<HMODULE>(handle)); }

void* findSymbol(void* handle, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(handle), name));
}
#else
// Linux bundles: Contents/x86_64-linux/<name>.so is the shared library.
constexpr const char* kBinaryFolder = "/Contents/x86_64-linux/";
constexpr const char* kBinarySuffix = ".so";

void* loadLibrary(const std::string& path, std::string& error) {
    // Clears any older error, so that the text read after a failed dlopen belongs to this attempt.
    dlerror();
    // Kept in memory after dlclose, as most hosts keep modules: the libraries it
    // pulled in (fonts, text layout) hold process-lifetime caches that would
    // otherwise dangle, and leak checkers could not tell them from real leaks.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
        // dlerror() forgets its message once it has returned it, so the result is kept instead of
        // calling it twice. It may be null, and constructing a string from null is undefined.
        const char* why = dlerror();
        error = why ? why : "cannot load the library";
    }
    return handle;
}

void unloadLibrary(void* handle) { dlclose(handle); }

void* findSymbol(void* handle, const char* name) { return dlsym(handle, name); }
#endif

bool exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// A bundle folder holds the binary of this platform, named as the folder without ".vst3".
bool resolveLibrary(std::string path, std::string& library, std::string& error) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    if (!exists(path)) {
        error = "no such file or folder";
        return false;
    }
    // A plain file is taken as the module itself, whatever its name; loading it decides whether it
    // is one.
    if (!isDirectory(path)) {
        library = path;
        return true;
    }
    // Needs the trailing slashes stripped above: "/x/Foo.vst3/" would otherwise give an empty
    // base. For a path with no slash, find_last_of returns npos, npos + 1 wraps to 0 and the whole
    // path is taken.
    std::string base = path.substr(path.find_last_of('/') + 1);
    const std::string suffix = ".vst3";
    // "Foo.vst3" has 8 characters against the suffix's 5, so base becomes "Foo" and the Linux
    // library "Foo.vst3/Contents/x86_64-linux/Foo.so". The strict comparison keeps a folder named
    // just ".vst3" from ending up with an empty base.
    if (base.size() > suffix.size() && base.compare(base.size() - suffix.size(), suffix.size(), suffix) == 0)
        base.resize(base.size() - suffix.size());
    library = path + kBinaryFolder + base + kBinarySuffix;
    if (!exists(library)) {
        // The + 1 skips the leading slash, so the message shows a path relative to the bundle.
        error =
            std::string("not a VST3 bundle: ") + (kBinaryFolder + 1) + base + kBinarySuffix + " is missing";
        return false;
    }
    return true;
}

// The cast is unchecked: F has to match the export's real signature. A missing export comes back
// as null.
template <typename F>
F symbol(void* handle, const char* name) {
    return reinterpret_cast<F>(findSymbol(handle, name));
}

}  // namespace

std::unique_ptr<Module> Module::open(const std::string& path, std::string& error) {
    std::string library;
    if (!resolveLibrary(path, library, error)) return nullptr;

    void* handle = loadLibrary(library, error);
    if (!handle) return nullptr;

    // From here on the Module owns the handle, so each early return below also unloads the
    // library. The constructor is private, which rules out std::make_unique.
    std::unique_ptr<Module> module(new Module());
    module->handle_ = handle;
    module->libraryPath_ = library;
    // Exports of the other platform may be absent without harm; just the pair tested below and
    // GetPluginFactory are required.
    module->moduleEntry_ = symbol<EntryFunction>(handle, "ModuleEntry");
    module->moduleExit_ = symbol<BoolFunction>(handle, "ModuleExit");
    module->initDll_ = symbol<BoolFunction>(handle, "InitDll");
    module->exitDll_ = symbol<BoolFunction>(handle, "ExitDll");
    module->getPluginFactory_ = symbol<FactoryFunction>(handle, "GetPluginFactory");
    if (!module->getPluginFactory_) {
        error = "not a VST3 module: no GetPluginFactory export";
        return nullptr;
    }
#ifdef _WIN32
    // Windows hosts call InitDll after loading and ExitDll before unloading.
    if (!module->initDll_ || !module->exitDll_) {
        error = "not a Windows VST3 module: InitDll/ExitDll are missing";
        return nullptr;
    }
    if (!module->initDll_()) {
        error = "the module's InitDll failed";
        return nullptr;
    }
#else
    if (!module->moduleEntry_ || !module->moduleExit_) {
        error = "not a Linux VST3 module: ModuleEntry/ModuleExit are missing";
        return nullptr;
    }
    if (!module->moduleEntry_(handle)) {
        error = "the module's ModuleEntry failed";
        return nullptr;
    }
#endif
    // Set after the entry function succeeded, so the destructor doesn't call the exit function of
    // a module that never started, and before the factory is requested, so a null factory still
    // leads to the exit call.
    module->entered_ = true;
    IPluginFactory* factory = module->getPluginFactory_();
    if (!factory) {
        error = "GetPluginFactory returned no factory";
        return nullptr;
    }
    // owned() takes over the reference that GetPluginFactory returned. Assigning the raw pointer
    // would add a second one, which nobody would release.
    module->factory_ = owned(factory);
    return module;
}

Module::~Module() {
    // Releasing the factory runs the module's code, so it has to come before the exit function,
    // and both before the unload. Objects made by create() have to be released before this
    // destructor for the same reason.
    factory_ = nullptr;
#ifdef _WIN32
    if (entered_ && exitDll_) exitDll_();
#else
    if (entered_ && moduleExit_) moduleExit_();
#endif
    if (handle_) unloadLibrary(handle_);
}

FactoryRecord Module::factoryRecord() const {
    FactoryRecord record;
    PFactoryInfo info;
    if (factory_ && factory_->getFactoryInfo(&info) == kResultOk) {
        // The arrays may be filled to their last character with no terminating null, so strnlen
        // stops at the array's size. If getFactoryInfo fails, the record keeps its empty defaults.
        record.vendor = std::string(info.vendor, strnlen(info.vendor, PFactoryInfo::kNameSize));
        record.url = std::string(info.url, strnlen(info.url, PFactoryInfo::kURLSize));
        record.email = std::string(info.email, strnlen(info.email, PFactoryInfo::kEmailSize));
        record.flags = info.flags;
    }
    return record;
}

std::vector<ClassRecord> Module::classes() const {
    std::vector<ClassRecord> out;
    if (!factory_) return out;
    auto text = [](const char* s, size_t n) { return std::string(s, strnlen(s, n)); };
    // Both pointers stay null when the factory lacks the interface. The richest record is tried
    // first for each index, so a class that one interface can't describe still gets a chance with
    // the older ones.
    FUnknownPtr<IPluginFactory3> f3(factory_);
    FUnknownPtr<IPluginFactory2> f2(factory_);
    const int32 count = factory_->countClasses();
    for (int32 i = 0; i < count; ++i) {
        ClassRecord r;
        PClassInfoW w;
        PClassInfo2 c2;
        PClassInfo c1;
        if (f3 && f3->getClassInfoUnicode(i, &w) == kResultOk) {
            std::memcpy(r.cid, w.cid, sizeof(TUID));
            r.cardinality = w.cardinality;
            r.category = text(w.category, PClassInfo::kCategorySize);
            r.name = toUtf8(w.name, PClassInfo::kNameSize);
            r.classFlags = w.classFlags;
            r.subCategories = text(w.subCategories, PClassInfoW::kSubCategoriesSize);
            r.vendor = toUtf8(w.vendor, PClassInfoW::kVendorSize);
            r.version = toUtf8(w.version, PClassInfoW::kVersionSize);
            r.sdkVersion = toUtf8(w.sdkVersion, PClassInfoW::kVersionSize);
        } else if (f2 && f2->getClassInfo2(i, &c2) == kResultOk) {
            std::memcpy(r.cid, c2.cid, sizeof(TUID));
            r.cardinality = c2.cardinality;
            r.category = text(c2.category, PClassInfo::kCategorySize);
            r.name = text(c2.name, PClassInfo::kNameSize);
            r.classFlags = c2.classFlags;
            r.subCategories = text(c2.subCategories, PClassInfo2::kSubCategoriesSize);
            r.vendor = text(c2.vendor, PClassInfo2::kVendorSize);
            r.version = text(c2.version, PClassInfo2::kVersionSize);
            r.sdkVersion = text(c2.sdkVersion, PClassInfo2::kVersionSize);
        } else if (factory_->getClassInfo(i, &c1) == kResultOk) {
            // This oldest record has no flags, subcategories, vendor or versions, so those fields
            // keep their defaults.
            std::memcpy(r.cid, c1.cid, sizeof(TUID));
            r.cardinality = c1.cardinality;
            r.category = text(c1.category, PClassInfo::kCategorySize);
            r.name = text(c1.name, PClassInfo::kNameSize);
        } else {
            // A class with no readable record is left out, so positions in the result may differ
            // from factory indices: if index 1 of 3 fails, index 2 lands at position 1.
            continue;
        }
        r.id = uidToString(r.cid);
        out.push_back(r);
    }
    return out;
}

}  // namespace vsthost
