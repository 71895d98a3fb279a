#pragma once
// Class ids of Solenne's two classes. Hosts store them in their plug-in caches
// and in every project: they never change.

#include "pluginterfaces/base/funknown.h"

namespace quorelle {
namespace solenne {

static const Steinberg::FUID kProcessorUID(0x3E91C6B5, 0x5D07A2F8, 0xC4A81B60, 0x00000001);
static const Steinberg::FUID kControllerUID(0x3E91C6B5, 0x5D07A2F8, 0xC4A81B61, 0x00000002);

}  // namespace solenne
}  // namespace quorelle
