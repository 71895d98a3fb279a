#pragma once
// The module's entry points and its one start-up / shutdown.
//
// Linux hosts call ModuleEntry / ModuleExit; older hosts and our own tests may
// call InitDll / ExitDll. All four share one count: the first entry runs the
// module's start-up, the last exit its shutdown.

#include <string>

namespace Steinberg {

/// Provided by the plug-in: work done when the module count goes from 0 to 1
/// (InitModule) and from 1 to 0 (DeinitModule).
bool InitModule();
bool DeinitModule();

/// Folder of the loaded module file, ending with '/'; empty if unknown.
const std::string& getModuleFolder();
/// The handle the host passed to ModuleEntry, or nullptr.
void* getModuleHandle();

}  // namespace Steinberg
