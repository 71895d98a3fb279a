#pragma once
// Solenne's editor images, compiled into the module from the PNG files in
// resource/ (the build generates the table's source from those files).

#include "framework_editor/ImageResource.h"

namespace quorelle {
namespace solenne {

/// The seven rows of SolenneImageSet.h's kPictures, in that order, each under
/// its name ("solenne_101", the logo, first); then the end row.
extern const quorelle::ImageResource kSolenneImages[];
/// The same seven pictures made at twice the size, under the same names, for
/// high-resolution screens; then the end row.
extern const quorelle::ImageResource kSolenneImages2x[];

}  // namespace solenne
}  // namespace quorelle
