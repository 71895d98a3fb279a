/*
 * Runs InitModule on the first entry and DeinitModule on the last exit, with
 * ModuleEntry/ModuleExit and InitDll/ExitDll sharing one count.
 */
#include <dlfcn.h>

#include <string>

#include "moduleentry.h"
#include "pluginterfaces/base/fplatform.h"

namespace Steinberg {
namespace {

int moduleCount = 0;
void* moduleHandle = nullptr;

// Built on first use, so the load-time constructor can fill it whatever the order of static
// initialisation.
std::string& moduleFolder() {
    static std::string folder;
    return folder;
}

// Records where the module file lives; runs when the library is loaded.
__attribute__((constructor)) void recordModuleFolder() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&recordModuleFolder), &info) == 0 || !info.dli_fname) return;
    const std::string file(info.dli_fname);
    const auto slash = file.find_last_of('/');
    moduleFolder() = slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

bool enter() {
    if (++moduleCount == 1) InitModule();
    return true;
}

// From 1 the count reaches 0 and shutdown runs; from 0 it becomes -1 and the answer is false.
bool leave() {
    const int count = --moduleCount;
    if (count == 0) {
        DeinitModule();
        return true;
    }
    return count > 0;
}

}  // namespace

const std::string& getModuleFolder() { return moduleFolder(); }
void* getModuleHandle() { return moduleHandle; }

}  // namespace Steinberg

extern "C" {

SMTG_EXPORT_SYMBOL bool ModuleEntry(void* sharedLibraryHandle) {
    // Stored before enter(), since InitModule can read it through getModuleHandle().
    if (sharedLibraryHandle) Steinberg::moduleHandle = sharedLibraryHandle;
    return Steinberg::enter();
}

SMTG_EXPORT_SYMBOL bool ModuleExit() { return Steinberg::leave(); }

SMTG_EXPORT_SYMBOL bool InitDll() { return Steinberg::enter(); }

SMTG_EXPORT_SYMBOL bool ExitDll() { return Steinberg::leave(); }

}  // extern "C"
