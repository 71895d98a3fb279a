# Build-wide flags: sanitizer and fuzzing instrumentation, the strict-warnings
# target our own code links, and the properties of libraries that end up in
# the plug-in module.

if(SOLENNE_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  add_compile_definitions(SOLENNE_SANITIZED=1)
elseif(SOLENNE_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
  add_compile_definitions(SOLENNE_SANITIZED=1)
elseif(NOT SOLENNE_SANITIZE STREQUAL "")
  message(FATAL_ERROR "SOLENNE_SANITIZE must be empty, 'address' or 'thread'")
endif()

# Module links check for unresolved symbols unless a build says otherwise
# (clang's static sanitizer runtimes leave them to the executable).
set(SOLENNE_MODULE_NO_UNDEFINED ON)

if(SOLENNE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "SOLENNE_FUZZ needs clang: configure with CC=clang CXX=clang++")
  endif()
  # Coverage, address and undefined-behaviour checks in every object. A report
  # must stop the run, so nothing recovers from undefined behaviour.
  set(SOLENNE_FUZZ_SANITIZERS address,undefined)
  add_compile_options(-fsanitize=fuzzer-no-link,${SOLENNE_FUZZ_SANITIZERS} -fno-sanitize-recover=all
                      -fno-omit-frame-pointer -g)
  # Every executable carries the sanitizer runtimes (the fuzzers add libFuzzer).
  add_link_options(-fsanitize=${SOLENNE_FUZZ_SANITIZERS})
  # A shared module built with clang's static sanitizer runtimes leaves their
  # symbols (and libFuzzer's coverage hooks) to the loading executable.
  set(SOLENNE_MODULE_NO_UNDEFINED OFF)
endif()

# Strict warnings for our own code.
add_library(solenne_warnings INTERFACE)
target_compile_options(solenne_warnings INTERFACE -Wall -Wextra -Wpedantic)

# Reproducible arithmetic for the engine and everything that checks its bits:
# no fast-math and no fusing of multiply and add, so the engine gives the same
# bits on every build and a faster path can be checked against it exactly.
set(SOLENNE_REPRODUCIBLE_FP -ffp-contract=off -fno-fast-math)

# A static library that the plug-in module takes in: position-independent,
# its symbols hidden (the module exports its entry points only).
function(solenne_module_library target)
  set_target_properties(${target} PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
endfunction()
