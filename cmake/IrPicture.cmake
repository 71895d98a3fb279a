# The impulse-response picture of the command-line tool (cairo, FFTW) and its
# tests. Included from the top-level CMakeLists after solenne_warnings,
# solenne_analysis and the test package are set up.

get_filename_component(SOLENNE_IRPICTURE_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

find_package(PkgConfig REQUIRED)
pkg_check_modules(SOLENNE_CAIRO REQUIRED IMPORTED_TARGET cairo)
pkg_check_modules(SOLENNE_FFTW3F REQUIRED IMPORTED_TARGET fftw3f)

add_library(solenne_irpicture STATIC
  ${SOLENNE_IRPICTURE_ROOT}/source/cli/AtomicFile.cpp
  ${SOLENNE_IRPICTURE_ROOT}/source/cli/IrPicture.cpp
  ${SOLENNE_IRPICTURE_ROOT}/source/cli/PlotCanvas.cpp
  ${SOLENNE_IRPICTURE_ROOT}/source/cli/Spectrogram.cpp
)
target_include_directories(solenne_irpicture PUBLIC ${SOLENNE_IRPICTURE_ROOT}/source)
# PUBLIC cairo: PlotCanvas.h takes a cairo_t.
target_link_libraries(solenne_irpicture
  PUBLIC solenne_analysis PkgConfig::SOLENNE_CAIRO
  PRIVATE PkgConfig::SOLENNE_FFTW3F solenne_warnings)

if(SOLENNE_BUILD_TESTS)
  file(GLOB SOLENNE_IRPICTURE_TEST_SOURCES CONFIGURE_DEPENDS
       ${SOLENNE_IRPICTURE_ROOT}/tests/irpicture/*.cpp)
  add_executable(irpicture_tests ${SOLENNE_IRPICTURE_TEST_SOURCES})
  target_link_libraries(irpicture_tests PRIVATE solenne_irpicture GTest::gtest_main solenne_warnings)
  gtest_discover_tests(irpicture_tests)
endif()
