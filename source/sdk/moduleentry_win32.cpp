// The Windows module entry: the entry point records the module's instance
// handle and folder when the process attaches it; InitDll / ExitDll share one
// count, the first running the module's start-up and the last its shutdown.

#include <windows.h>

#include <string>

#include "moduleentry.h"
#include "pluginterfaces/base/fplatform.h"

namespace Steinberg {
namespace {

int moduleCount = 0;
HINSTANCE instanceHandle = nullptr;

std::string& moduleFolder() {
    static auto* folder = new std::string;
    return *folder;
}

// The folder of the module file, up to and including its last backslash.
void recordModuleFolder(HINSTANCE instance) {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(instance, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;
    std::wstring file(path, length);
    const auto slash = file.find_last_of(L"\\/");
    file = slash == std::wstring::npos ? std::wstring() : file.substr(0, slash + 1);
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, file.c_str(), static_cast<int>(file.size()), nullptr, 0,
                                          nullptr, nullptr);
    std::string utf8(static_cast<size_t>(bytes > 0 ? bytes : 0), '\0');
    if (bytes > 0)
        WideCharToMultiByte(CP_UTF8, 0, file.c_str(), static_cast<int>(file.size()), &utf8[0], bytes, nullptr,
                            nullptr);
    moduleFolder() = utf8;
}

}  // namespace

const std::string& getModuleFolder() { return moduleFolder(); }
void* getModuleHandle() { return instanceHandle; }

}  // namespace Steinberg

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
    if (reason == DLL_PROCESS_ATTACH) {
        Steinberg::instanceHandle = instance;
        Steinberg::recordModuleFolder(instance);
    }
    return TRUE;
}

SMTG_EXPORT_SYMBOL bool InitDll() {
    if (++Steinberg::moduleCount == 1) Steinberg::InitModule();
    return true;
}

SMTG_EXPORT_SYMBOL bool ExitDll() {
    const int count = --Steinberg::moduleCount;
    if (count == 0) {
        Steinberg::DeinitModule();
        return true;
    }
    return count > 0;
}

}  // extern "C"
