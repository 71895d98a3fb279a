# Test discovery for every suite. Under Wine a test program takes seconds just
# to list its tests, longer on a busy machine, and the Windows suites list
# theirs when CTest runs: discovery gets a limit such a machine meets, not
# GoogleTest's five seconds, unless a suite names its own.
include(GoogleTest)

function(solenne_discover_tests target)
  if("DISCOVERY_TIMEOUT" IN_LIST ARGN)
    gtest_discover_tests(${target} ${ARGN})
  else()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 180 ${ARGN})
  endif()
endfunction()
