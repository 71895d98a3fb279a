#pragma once
// The module-info file (Contents/Resources/moduleinfo.json) that hosts read to
// list a bundle without loading it, written from the loaded module itself so
// that it always agrees with the factory.

#include <string>

#include "host/Module.h"

namespace vsthost {

/// The JSON text: the factory record, then each class record with the
/// snapshot pictures the bundle carries for it.
std::string moduleInfoJson(const Module& module);

}  // namespace vsthost
