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

# The VST3 SDK's own validator, when this machine has it (the shared tools
# folder beside the checkout), on the uninstrumented module only.
set(SOLENNE_VALIDATOR "${SOLENNE_CONFORMANCE_ROOT}/../shared/tools/vst3-validator/linux-x86_64/validator"
    CACHE FILEPATH "The VST3 SDK's validator; the test is skipped when it is missing")
if(SOLENNE_SANITIZE STREQUAL "" AND EXISTS "${SOLENNE_VALIDATOR}")
  add_test(NAME SdkValidator.Extensive COMMAND "${SOLENNE_VALIDATOR}" -e "${SOLENNE_BUNDLE}")
  set_tests_properties(SdkValidator.Extensive PROPERTIES
    PASS_REGULAR_EXPRESSION "Result: [0-9]+ tests passed, 0 tests failed" TIMEOUT 300)
endif()
