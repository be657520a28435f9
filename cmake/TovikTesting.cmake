# The helpers the suites' manifests (tests/*/CMakeLists.txt) are written in:
#   tovik_add_test            one GoogleTest program, its cases in CTest
#   tovik_add_command_test    the same for a suite that runs a program
#   tovik_command_line        the command that runs a program of the build
#   tovik_threads_start       whether threads start where the tests run
# Discovery runs when the tests run, so cross builds list their cases through
# CMAKE_CROSSCOMPILING_EMULATOR.
if(CMAKE_CROSSCOMPILING)
  # Debian ships GoogleTest built for the build machine only; a cross build
  # compiles it from the source package (TOVIK_GOOGLETEST_SOURCE) for the
  # target instead.
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${TOVIK_GOOGLETEST_SOURCE}
                   ${CMAKE_BINARY_DIR}/_deps/googletest EXCLUDE_FROM_ALL)
  # GCC 12 raises a false -Wrestrict inside GoogleTest's own sources on ARM.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(gtest PRIVATE -Wno-restrict)
  endif()
else()
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)

# WebAssembly builds run their suites in Node; scripts/test-web builds them
# all through this target.
if(EMSCRIPTEN AND NOT TARGET wasm_codec_tests)
  add_custom_target(wasm_codec_tests)
endif()

# The main() of the suites that run once per codec path.
add_library(tovik_codec_path_main STATIC EXCLUDE_FROM_ALL
            ${PROJECT_SOURCE_DIR}/tests/support/codec_path_main.cc)
target_include_directories(tovik_codec_path_main PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(tovik_codec_path_main
  PUBLIC GTest::gtest PRIVATE Tovik::codec tovik::flags)

# tovik_add_test(NAME name [SOURCES ...] [LIBS ...] [PER_CODEC_PATH
# [ONCE Suite.Case...]]) builds one GoogleTest program from SOURCES (default:
# name.cc) and registers its cases. PER_CODEC_PATH registers them once for
# each codec path the build holds, as PATH.Suite.Case, each run forced onto
# its path (a path the CPU lacks skips): `ctest -R '^portable\.'` runs them
# all on the portable path. The cases named by ONCE (patterns as
# --gtest_filter takes them) run once, on the path the codec picks: they test
# the layers above the paths and would take minutes on the slow ones.
function(tovik_add_test)
  cmake_parse_arguments(ARG "PER_CODEC_PATH" "NAME" "SOURCES;LIBS;ONCE"
                        ${ARGN})
  if(NOT ARG_SOURCES)
    set(ARG_SOURCES ${ARG_NAME}.cc)
  endif()
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  if(ARG_PER_CODEC_PATH)
    set(main tovik_codec_path_main)
  else()
    set(main GTest::gtest_main)
  endif()
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} ${main} tovik::flags)
  # Tests reach the codec's internal headers and tests/support/ too.
  target_include_directories(${ARG_NAME} PRIVATE ${PROJECT_SOURCE_DIR})
  if(EMSCRIPTEN)
    # In Node: memory that grows for the long texts, and the module compiled
    # as the program starts (this emscripten's loader would fetch it
    # otherwise, which Node cannot do for a file).
    target_link_options(${ARG_NAME} PRIVATE -sENVIRONMENT=node
                        -sALLOW_MEMORY_GROWTH -sWASM_ASYNC_COMPILATION=0)
    add_dependencies(wasm_codec_tests ${ARG_NAME})
  endif()
  if(NOT ARG_PER_CODEC_PATH)
    gtest_discover_tests(${ARG_NAME} DISCOVERY_MODE PRE_TEST
                         DISCOVERY_TIMEOUT 60)
    return()
  endif()
  set(per_path_filter "")
  if(ARG_ONCE)
    list(JOIN ARG_ONCE ":" once)
    gtest_discover_tests(${ARG_NAME} DISCOVERY_MODE PRE_TEST
                         DISCOVERY_TIMEOUT 60 TEST_FILTER ${once})
    set(per_path_filter TEST_FILTER -${once})
  endif()
  get_target_property(paths tovik_codec TOVIK_CODEC_PATHS)
  foreach(path IN LISTS paths)
    gtest_discover_tests(${ARG_NAME} DISCOVERY_MODE PRE_TEST
                         DISCOVERY_TIMEOUT 60 TEST_PREFIX ${path}.
                         EXTRA_ARGS --codec-path=${path} ${per_path_filter}
                         PROPERTIES SKIP_RETURN_CODE 77)
  endforeach()
endfunction()

# tovik_command_line(VAR TARGET) sets VAR to the list that runs TARGET's
# program: behind the cross build's emulator when there is one.
function(tovik_command_line var target)
  set(${var} ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${target}>
      PARENT_SCOPE)
endfunction()

# tovik_add_command_test(NAME name [SOURCES ...] [LIBS ...] [PROGRAM target])
# is tovik_add_test for a suite that runs a program of the build as a process
# (tests/support/command_runner.h); PROGRAM defaults to the tovik command.
function(tovik_add_command_test)
  cmake_parse_arguments(ARG "" "NAME;PROGRAM" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_PROGRAM)
    set(ARG_PROGRAM tovik)
  endif()
  tovik_add_test(NAME ${ARG_NAME} SOURCES ${ARG_SOURCES} LIBS ${ARG_LIBS})
  tovik_command_line(_line ${ARG_PROGRAM})
  # A list would split the definition: the words go in separated by spaces.
  list(JOIN _line " " _words)
  target_compile_definitions(${ARG_NAME} PRIVATE
    TOVIK_COMMAND_LINE="${_words}")
  add_dependencies(${ARG_NAME} ${ARG_PROGRAM})
endfunction()

# tovik_threads_start(VAR) sets VAR to whether a program of the build can
# start a thread where the tests run. Under an emulator it is tried once: the
# ARM emulator these builds use (qemu-arm 7.2) kills any program that creates
# a thread, before our code runs.
function(tovik_threads_start var)
  set(${var} TRUE PARENT_SCOPE)
  if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
    return()
  endif()
  find_package(Threads REQUIRED)
  try_run(exit_code built ${CMAKE_BINARY_DIR}/thread_start_check
          ${PROJECT_SOURCE_DIR}/tests/support/thread_start_check.cc
          LINK_LIBRARIES Threads::Threads)
  if(NOT built OR NOT exit_code STREQUAL "0")
    set(${var} FALSE PARENT_SCOPE)
    message(WARNING "A thread does not start under the emulator "
                    "(${CMAKE_CROSSCOMPILING_EMULATOR}); the codec's thread "
                    "tests are left out of this build")
  endif()
endfunction()
