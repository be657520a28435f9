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
