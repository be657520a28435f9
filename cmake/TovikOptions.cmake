# Every setting a user of the build may give (-DNAME=VALUE), with its default.
# Included first by the top-level CMakeLists.txt; nothing else declares an
# option or a user-facing cache entry. tovik_feature_summary() prints what
# this configuration builds.
include(FeatureSummary)
include(TovikTarget)

# Built into another project (add_subdirectory, FetchContent), Tovik gives
# only the codec library unless asked for more. The tests bring the programs
# they drive.
option(TOVIK_BUILD_PROGRAMS
       "Build the module, the host and the tovik command"
       ${PROJECT_IS_TOP_LEVEL})
option(TOVIK_BUILD_TESTS "Build the test suites" ${PROJECT_IS_TOP_LEVEL})
option(TOVIK_INSTALL "Add the install rules and the package"
       ${PROJECT_IS_TOP_LEVEL})

# Benchmarks are on by default in native builds that find Google Benchmark
# and OpenSSL (the codec is timed beside it).
find_package(benchmark QUIET)
find_package(OpenSSL QUIET)
if(PROJECT_IS_TOP_LEVEL AND benchmark_FOUND AND OpenSSL_FOUND
   AND NOT CMAKE_CROSSCOMPILING)
  set(_tovik_bench_default ON)
else()
  set(_tovik_bench_default OFF)
endif()
option(TOVIK_BUILD_BENCH "Build the benchmarks in bench/"
       ${_tovik_bench_default})
unset(_tovik_bench_default)

# The codec. Texts recorded for the tests (tests/protocol/corpus.tsv) were
# sealed under the default key.
set(TOVIK_DEFAULT_CIPHER_KEY 0d79f3507d57d6df)
set(TOVIK_CIPHER_KEY "${TOVIK_DEFAULT_CIPHER_KEY}" CACHE STRING
    "Built-in cipher key: 16 hexadecimal digits (8 bytes)")
option(TOVIK_PORTABLE "Leave out the codec's CPU-specific vector paths" OFF)
# WebAssembly builds made with TOVIK_WASM_SIMD run only where SIMD128 is
# supported (the page picks the build by feature detection).
option(TOVIK_WASM_SIMD "WebAssembly: build the codec with SIMD128" OFF)
option(TOVIK_WASM_CODEC_TESTS
       "WebAssembly: build the codec's own test suites, run in Node" OFF)

# The module and the tovik command. A cross build's module carries its
# processor in its file name, so the deliverables of several builds can lie
# side by side.
set(_tovik_module_name tovik_module)
if(CMAKE_CROSSCOMPILING)
  if(TOVIK_TARGET_ARCH STREQUAL "x86_32")
    set(_tovik_module_name tovik_x86_32)
  elseif(TOVIK_TARGET_ARCH STREQUAL "arm32")
    set(_tovik_module_name tovik_arm)
  elseif(TOVIK_TARGET_ARCH STREQUAL "arm64")
    set(_tovik_module_name tovik_arm64)
  endif()
endif()
set(TOVIK_MODULE_OUTPUT_NAME "${_tovik_module_name}" CACHE STRING
    "File name (without prefix and suffix) of the loadable module")
unset(_tovik_module_name)
option(TOVIK_HOST_STATIC_MODULE
       "Link the module into tovik instead of loading it" OFF)

# Checking builds. TOVIK_SANITIZE builds everything (libraries, the module,
# tools, tests and fuzz targets) with the listed sanitizers.
set(TOVIK_SANITIZE "" CACHE STRING
    "Sanitizers to build with, e.g. \"address;undefined\" (empty: none)")
option(TOVIK_FUZZ "Build the libFuzzer targets (needs Clang)" OFF)
set(TOVIK_COLD_START_RUNS 300 CACHE STRING
    "Fresh processes the codec's cold-start test runs by default")
if(CMAKE_CROSSCOMPILING)
  # Debian ships GoogleTest built for the build machine only.
  set(TOVIK_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH
      "GoogleTest sources, built for the target in cross builds")
endif()

add_feature_info(programs TOVIK_BUILD_PROGRAMS
                 "the module, the host and the tovik command")
add_feature_info(tests TOVIK_BUILD_TESTS "the test suites")
add_feature_info(install TOVIK_INSTALL "install rules and the package")
add_feature_info(bench TOVIK_BUILD_BENCH "the benchmarks")
add_feature_info(portable TOVIK_PORTABLE
                 "the codec without its CPU-specific vector paths")
if(EMSCRIPTEN)
  add_feature_info(wasm-simd TOVIK_WASM_SIMD "the codec built for SIMD128")
  add_feature_info(wasm-codec-tests TOVIK_WASM_CODEC_TESTS
                   "the codec's suites, run in Node")
endif()
add_feature_info(static-module TOVIK_HOST_STATIC_MODULE
                 "the module linked into tovik")
add_feature_info(sanitize TOVIK_SANITIZE "the sanitizers TOVIK_SANITIZE lists")
add_feature_info(fuzz TOVIK_FUZZ "the libFuzzer targets")

# tovik_feature_summary() prints the target and the features of a top-level
# configuration; a project that builds Tovik in hears nothing.
function(tovik_feature_summary)
  if(NOT PROJECT_IS_TOP_LEVEL)
    return()
  endif()
  if(TOVIK_CIPHER_KEY STREQUAL TOVIK_DEFAULT_CIPHER_KEY)
    set(key "the default")
  else()
    set(key "one of your own")
  endif()
  message(STATUS "Tovik ${PROJECT_VERSION} for ${TOVIK_TARGET_ARCH}, "
                 "module ${TOVIK_MODULE_OUTPUT_NAME}, cipher key: ${key}")
  feature_summary(WHAT ENABLED_FEATURES DISABLED_FEATURES)
endfunction()
