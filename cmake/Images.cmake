# The editor's images: the framework's image lookup (quorelle_images), Solenne's
# image table generated from the PNG files in resource/ (solenne_images), the
# tool that remakes those files (make_editor_images, built on request only)
# and the table's tests. Paths are taken from this file's place in the tree,
# so any project may include it.

if(NOT TARGET vstgui_toolkit)
  message(WARNING "Images.cmake: the editor toolkit (vstgui_toolkit) is not defined; the editor images are left out")
  return()
endif()

get_filename_component(SOLENNE_IMAGES_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(SOLENNE_IMAGE_DIR "${SOLENNE_IMAGES_ROOT}/resource")
# Table order.
set(SOLENNE_IMAGE_NAMES solenne_101 solenne_105 solenne_106 solenne_107 solenne_108 solenne_117 solenne_118)

# findImage: name to bitmap through the toolkit's platform decoder.
add_library(quorelle_images STATIC "${SOLENNE_IMAGES_ROOT}/source/framework/ImageResource.cpp")
target_include_directories(quorelle_images PUBLIC "${SOLENNE_IMAGES_ROOT}/source")
target_link_libraries(quorelle_images PUBLIC vstgui_toolkit PRIVATE solenne_warnings)
set_target_properties(quorelle_images PROPERTIES
  POSITION_INDEPENDENT_CODE ON
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON)

# The table's source, remade whenever a PNG file (or the generator script) changes.
set(SOLENNE_IMAGE_FILES "")
foreach(name IN LISTS SOLENNE_IMAGE_NAMES)
  list(APPEND SOLENNE_IMAGE_FILES "${SOLENNE_IMAGE_DIR}/${name}.png")
endforeach()
set(SOLENNE_IMAGES_SOURCE "${CMAKE_BINARY_DIR}/generated/SolenneImages.cpp")
string(JOIN "," SOLENNE_IMAGE_NAME_LIST ${SOLENNE_IMAGE_NAMES})
add_custom_command(OUTPUT "${SOLENNE_IMAGES_SOURCE}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/generated"
  COMMAND ${CMAKE_COMMAND}
          "-DIMAGE_DIR=${SOLENNE_IMAGE_DIR}"
          "-DIMAGE_NAMES=${SOLENNE_IMAGE_NAME_LIST}"
          "-DOUTPUT=${SOLENNE_IMAGES_SOURCE}"
          -P "${SOLENNE_IMAGES_ROOT}/cmake/EmbedImages.cmake"
  DEPENDS ${SOLENNE_IMAGE_FILES} "${SOLENNE_IMAGES_ROOT}/cmake/EmbedImages.cmake"
  COMMENT "Embedding the editor images"
  VERBATIM)

add_library(solenne_images STATIC "${SOLENNE_IMAGES_SOURCE}")
target_link_libraries(solenne_images PUBLIC quorelle_images PRIVATE solenne_warnings)
set_target_properties(solenne_images PROPERTIES
  POSITION_INDEPENDENT_CODE ON
  CXX_VISIBILITY_PRESET hidden
  VISIBILITY_INLINES_HIDDEN ON)

# The tool that remakes the PNG files (see resource/README.md).
find_package(PkgConfig REQUIRED)
pkg_check_modules(IMAGE_TOOL_DEPS REQUIRED IMPORTED_TARGET cairo libpng)
add_executable(make_editor_images EXCLUDE_FROM_ALL "${SOLENNE_IMAGES_ROOT}/tools/make_images.cpp")
target_link_libraries(make_editor_images PRIVATE PkgConfig::IMAGE_TOOL_DEPS solenne_warnings)

if(SOLENNE_BUILD_TESTS)
  # Decoding and pixel checks in memory: no display needed.
  add_executable(image_tests "${SOLENNE_IMAGES_ROOT}/tests/images/ImageTableTest.cpp")
  target_link_libraries(image_tests PRIVATE solenne_images quorelle_images PkgConfig::IMAGE_TOOL_DEPS
                        GTest::gtest_main solenne_warnings)
  target_compile_definitions(image_tests PRIVATE SOLENNE_IMAGE_DIR="${SOLENNE_IMAGE_DIR}")
  gtest_discover_tests(image_tests)
endif()
