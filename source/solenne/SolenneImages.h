#pragma once
// Solenne's editor images, compiled into the module from the PNG files in
// resource/ (the build generates the table's source from those files).

#include "framework_editor/ImageResource.h"

namespace quorelle {
namespace solenne {

/// Seven rows in this order: "solenne_101" (the logo, 149 x 69), "solenne_105",
/// "solenne_106", "solenne_107", "solenne_108", "solenne_117", "solenne_118";
/// then the end row.
extern const quorelle::ImageResource kSolenneImages[];

}  // namespace solenne
}  // namespace quorelle
