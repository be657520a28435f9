# tovik_add_test(NAME name SOURCES ... [LIBS ...]) builds one GoogleTest
# program and registers its cases with CTest. Discovery runs when the tests
# run, so cross builds list their cases through CMAKE_CROSSCOMPILING_EMULATOR.
find_package(GTest REQUIRED)
include(GoogleTest)

function(tovik_add_test)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} GTest::gtest_main
                                            tovik::flags)
  gtest_discover_tests(${ARG_NAME} DISCOVERY_MODE PRE_TEST
                       DISCOVERY_TIMEOUT 60)
endfunction()
