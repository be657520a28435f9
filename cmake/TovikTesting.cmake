# tovik_add_test(NAME name SOURCES ... [LIBS ...]) builds one GoogleTest
# program and registers its cases with CTest. Discovery runs when the tests
# run, so cross builds list their cases through CMAKE_CROSSCOMPILING_EMULATOR.
if(CMAKE_CROSSCOMPILING)
  # Debian ships GoogleTest built for the build machine only; a cross build
  # compiles it from the source package for the target instead.
  set(TOVIK_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH
      "GoogleTest sources, built for the target in cross builds")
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

function(tovik_add_test)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} GTest::gtest_main
                                            tovik::flags)
  # Tests reach the codec's internal headers too.
  target_include_directories(${ARG_NAME} PRIVATE ${PROJECT_SOURCE_DIR})
  gtest_discover_tests(${ARG_NAME} DISCOVERY_MODE PRE_TEST
                       DISCOVERY_TIMEOUT 60)
endfunction()

# tovik_command_line(VAR TARGET) sets VAR to the list that runs TARGET's
# program: behind the cross build's emulator when there is one.
function(tovik_command_line var target)
  set(${var} ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${target}>
      PARENT_SCOPE)
endfunction()

# tovik_add_command_test(NAME name SOURCES ... [LIBS ...] [PROGRAM target])
# is tovik_add_test for a suite that runs a program of the build as a process
# (tests/command_runner.h); PROGRAM defaults to the tovik command.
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
