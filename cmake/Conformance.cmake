# The conformance suite: the built bundle put through what VST3 hosts and
# plug-in validators check, through the host library only. Included from the
# top-level CMakeLists after the tests are set up (GoogleTest found, the
# vsthost and Solenne targets and SOLENNE_BUNDLE defined).

get_filename_component(SOLENNE_CONFORMANCE_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

file(GLOB SOLENNE_CONFORMANCE_SOURCES CONFIGURE_DEPENDS
     ${SOLENNE_CONFORMANCE_ROOT}/tests/conformance/*.cpp)
add_executable(conformance_tests ${SOLENNE_CONFORMANCE_SOURCES})
target_link_libraries(conformance_tests PRIVATE vsthost GTest::gtest_main solenne_warnings)
target_compile_definitions(conformance_tests PRIVATE
  SOLENNE_TEST_BUNDLE="${SOLENNE_BUNDLE}"
  SOLENNE_SOURCE_DIR="${SOLENNE_CONFORMANCE_ROOT}")
add_dependencies(conformance_tests Solenne)
gtest_discover_tests(conformance_tests)
