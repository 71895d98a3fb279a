# libFuzzer targets that drive the built plug-in module through the VST3
# interfaces, loaded by the host library as a host loads it.
#
# Included from the top-level CMakeLists before any target is defined, so that the options below reach every target: the
# module, the SDK and the host library are instrumented as well as the
# fuzzers. Configure a separate build folder with clang:
#
#   CC=clang CXX=clang++ cmake -S . -B build-fuzz -DSOLENNE_FUZZ=ON \
#       -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSOLENNE_BUILD_TESTS=OFF -DSOLENNE_BUILD_BENCH=OFF
#   cmake --build build-fuzz --target solenne_fuzzers
#   fuzz/run.sh build-fuzz 60

option(SOLENNE_FUZZ "Build the libFuzzer targets (clang only; instruments everything)" OFF)

if(SOLENNE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "SOLENNE_FUZZ needs clang: configure with CC=clang CXX=clang++")
  endif()

  get_filename_component(SOLENNE_FUZZ_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

  # Coverage, address and undefined-behaviour checks in every object. A report
  # must stop the run, so nothing recovers from undefined behaviour.
  set(SOLENNE_FUZZ_SANITIZERS address,undefined)
  add_compile_options(
    -fsanitize=fuzzer-no-link,${SOLENNE_FUZZ_SANITIZERS}
    -fno-sanitize-recover=all
    -fno-omit-frame-pointer
    -g)
  # Every executable carries the sanitizer runtimes (the fuzzers add libFuzzer).
  add_link_options(-fsanitize=${SOLENNE_FUZZ_SANITIZERS})

  # A shared module built with clang's static sanitizer runtimes leaves their
  # symbols (and libFuzzer's coverage hooks) to the loading executable, so the
  # module is linked without --no-undefined here.
  set(SOLENNE_MODULE_NO_UNDEFINED OFF)

  function(solenne_fuzz_define_targets)
    if(NOT TARGET Solenne OR NOT TARGET vsthost OR NOT TARGET solenne_params)
      message(FATAL_ERROR "cmake/Fuzz.cmake: the Solenne, vsthost and solenne_params targets are missing")
    endif()
    # The engine's sample loops and delay-memory fills run millions of
    # numeric comparisons per input; tracing them slows every run several
    # times over and guides the fuzzer nowhere. Coverage itself stays.
    if(TARGET solenne_engine)
      target_compile_options(solenne_engine PRIVATE -fno-sanitize-coverage=trace-cmp)
    endif()

    set(_targets)
    foreach(_name processor_state controller_state preset_file process_driver)
      set(_target fuzz_${_name})
      add_executable(${_target} ${SOLENNE_FUZZ_ROOT}/fuzz/${_name}.cpp ${SOLENNE_FUZZ_ROOT}/fuzz/FuzzSupport.cpp)
      target_include_directories(${_target} PRIVATE ${SOLENNE_FUZZ_ROOT})
      target_link_libraries(${_target} PRIVATE vsthost solenne_params solenne_warnings)
      target_link_options(${_target} PRIVATE -fsanitize=fuzzer,${SOLENNE_FUZZ_SANITIZERS})
      # The module resolves libFuzzer's coverage hooks and the sanitizer
      # runtimes from the executable, so the executable exports its symbols.
      set_target_properties(${_target} PROPERTIES ENABLE_EXPORTS ON)
      target_compile_definitions(${_target} PRIVATE SOLENNE_FUZZ_MODULE="$<TARGET_FILE:Solenne>")
      add_dependencies(${_target} Solenne)
      list(APPEND _targets ${_target})
    endforeach()
    add_custom_target(solenne_fuzzers DEPENDS ${_targets})
  endfunction()

  # The targets the fuzzers need are defined further down the top-level file:
  # define the fuzzers once that file has been read.
  cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL solenne_fuzz_define_targets)
endif()
