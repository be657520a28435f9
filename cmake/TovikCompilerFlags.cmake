# Compiler flags for the project's own targets, kept in one place. Targets
# link tovik::flags privately to get them.
add_library(tovik_flags INTERFACE)
add_library(tovik::flags ALIAS tovik_flags)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  target_compile_options(tovik_flags INTERFACE -Wall -Wextra)
endif()

# TOVIK_SANITIZE builds everything (libraries, the module, tools, tests and
# fuzz targets) with the listed sanitizers, e.g. "address;undefined".
# Undefined behaviour aborts instead of printing and going on, so a test that
# hits it fails.
if(TOVIK_SANITIZE)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    message(FATAL_ERROR "TOVIK_SANITIZE needs GCC or Clang")
  endif()
  list(JOIN TOVIK_SANITIZE "," _tovik_sanitizers)
  add_compile_options(-fsanitize=${_tovik_sanitizers} -fno-omit-frame-pointer
                      -fno-sanitize-recover=all -g)
  add_link_options(-fsanitize=${_tovik_sanitizers})
  unset(_tovik_sanitizers)
endif()

# TOVIK_FUZZ builds the libFuzzer targets under fuzz/ (Clang only). Every
# target we build gets coverage instrumentation so the fuzzers can steer into
# the codec and the module; only the fuzz targets link the libFuzzer driver.
if(TOVIK_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TOVIK_FUZZ needs Clang (for example "
                        "CXX=clang++-14 CC=clang-14) and libclang-rt-14-dev")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
  # The instrumentation calls hooks that libFuzzer defines. The fuzz targets
  # (TOVIK_FUZZER set) link the whole of it; every other program and the
  # module take its hooks from the variant without a main().
  set(_tovik_hooks_file
      libclang_rt.fuzzer_no_main-${CMAKE_SYSTEM_PROCESSOR}.a)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER}
                          -print-file-name=${_tovik_hooks_file}
                  OUTPUT_VARIABLE _tovik_fuzz_hooks
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT EXISTS "${_tovik_fuzz_hooks}")
    message(FATAL_ERROR "TOVIK_FUZZ: ${CMAKE_CXX_COMPILER} has no "
                        "${_tovik_hooks_file} (install libclang-rt-14-dev)")
  endif()
  target_link_libraries(tovik_flags INTERFACE
    "$<$<NOT:$<BOOL:$<TARGET_PROPERTY:TOVIK_FUZZER>>>:${_tovik_fuzz_hooks}>")
endif()
