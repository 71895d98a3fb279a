# The reverb engine, the decay analysis, and their tests and benchmark.
# Included from the top-level CMakeLists after the test and benchmark packages
# were looked for.

get_filename_component(SOLENNE_ENGINE_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

# Reproducible arithmetic: no fast-math and no fusing of multiply and add, so
# the engine gives the same bits on every build and a faster path can be
# checked against it exactly.
set(SOLENNE_REPRODUCIBLE_FP -ffp-contract=off -fno-fast-math)

add_library(solenne_engine STATIC
  ${SOLENNE_ENGINE_ROOT}/source/solenne/ReverbEngine.cpp
  ${SOLENNE_ENGINE_ROOT}/source/solenne/ReverbEngineProcess.cpp
  ${SOLENNE_ENGINE_ROOT}/source/solenne/ReverbEngineFast.cpp
  ${SOLENNE_ENGINE_ROOT}/source/solenne/ReverbKernels_sse2.cpp
  ${SOLENNE_ENGINE_ROOT}/source/solenne/ReverbKernels_avx2.cpp
)
# One binary for every x86-64: the baseline renderer is built for SSE2 and the
# wide one for AVX2, which the engine calls only after checking the processor.
# No -mfma: fused multiply-adds would change the results (and -ffp-contract=off
# keeps the compiler from forming them anyway).
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  set_source_files_properties(
    ${SOLENNE_ENGINE_ROOT}/source/solenne/ReverbKernels_avx2.cpp
    PROPERTIES COMPILE_OPTIONS "-mavx2;-mno-fma")
endif()
set_target_properties(solenne_engine PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_include_directories(solenne_engine PUBLIC ${SOLENNE_ENGINE_ROOT}/source)
target_compile_options(solenne_engine PRIVATE ${SOLENNE_REPRODUCIBLE_FP})
target_link_libraries(solenne_engine PUBLIC solenne_params PRIVATE solenne_warnings)

# Reverberation time from an impulse response (Schroeder integration).
add_library(solenne_analysis STATIC
  ${SOLENNE_ENGINE_ROOT}/source/framework/DecayAnalysis.cpp
)
set_target_properties(solenne_analysis PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_include_directories(solenne_analysis PUBLIC ${SOLENNE_ENGINE_ROOT}/source)
target_compile_options(solenne_analysis PRIVATE ${SOLENNE_REPRODUCIBLE_FP})
target_link_libraries(solenne_analysis PRIVATE solenne_warnings)

if(SOLENNE_BUILD_TESTS)
  file(GLOB SOLENNE_ENGINE_TEST_SOURCES CONFIGURE_DEPENDS
       ${SOLENNE_ENGINE_ROOT}/tests/engine/*.cpp)
  add_executable(engine_tests ${SOLENNE_ENGINE_TEST_SOURCES})
  # The tests compute expected float values too; they follow the same rules.
  target_compile_options(engine_tests PRIVATE ${SOLENNE_REPRODUCIBLE_FP})
  target_link_libraries(engine_tests PRIVATE solenne_engine solenne_analysis GTest::gtest_main
                                             solenne_warnings)
  gtest_discover_tests(engine_tests)
endif()

if(SOLENNE_BUILD_BENCH)
  add_executable(engine_bench ${SOLENNE_ENGINE_ROOT}/bench/engine_bench.cpp)
  target_link_libraries(engine_bench PRIVATE solenne_engine benchmark::benchmark_main
                                             solenne_warnings)
endif()
