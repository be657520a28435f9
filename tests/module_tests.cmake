# Suites for the message protocol, the platform layer, the host, the module
# binary and `tovik host`.
tovik_add_test(NAME protocol_test SOURCES protocol_test.cc
               LIBS tovik::module_code)
tovik_add_test(NAME host_test SOURCES host_test.cc
               LIBS tovik::host tovik::module_code)
tovik_add_test(NAME module_oom_test SOURCES module_oom_test.cc
               LIBS tovik::host tovik::module_code)

if(TARGET tovik_host_loader)
  tovik_add_test(NAME module_binary_test SOURCES module_binary_test.cc
                 LIBS tovik::host_loader tovik::codec)
  target_compile_definitions(module_binary_test PRIVATE
    TOVIK_MODULE_PATH="$<TARGET_FILE:tovik_module>")
  add_dependencies(module_binary_test tovik_module)

  add_test(NAME ModuleBinary.ExportsOnlyTheEntryPoints
           COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM}
                   -DMODULE=$<TARGET_FILE:tovik_module>
                   -P ${CMAKE_CURRENT_SOURCE_DIR}/module_exports_test.cmake)
endif()

# `tovik host` as a process. Paths come from the build, and a cross build's
# emulator runs the program, so the same cases run everywhere.
foreach(case plain one_line_each json json_escapes missing_module bad_option)
  add_test(NAME TovikHost.${case}
           COMMAND ${CMAKE_COMMAND} -DTOVIK=$<TARGET_FILE:tovik> -DCASE=${case}
                   "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}"
                   -DWORK=${CMAKE_CURRENT_BINARY_DIR}/host_command_test
                   -P ${CMAKE_CURRENT_SOURCE_DIR}/host_command_test.cmake)
endforeach()

if(NOT EMSCRIPTEN)
  # A CMake list would split the definition: the emulator goes in as words.
  list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " _tovik_emulator_words)
  tovik_add_test(NAME host_command_stream_test
                 SOURCES host_command_stream_test.cc)
  target_compile_definitions(host_command_stream_test PRIVATE
    TOVIK_PATH="$<TARGET_FILE:tovik>"
    TOVIK_EMULATOR="${_tovik_emulator_words}")
  add_dependencies(host_command_stream_test tovik)
endif()

tovik_add_test(NAME utf8_test SOURCES utf8_test.cc LIBS tovik::host)
tovik_add_test(NAME var_store_test SOURCES var_store_test.cc LIBS tovik::host)
tovik_add_test(NAME line_reader_test
               SOURCES line_reader_test.cc ${PROJECT_SOURCE_DIR}/tools/line_reader.cc)
target_include_directories(line_reader_test PRIVATE ${PROJECT_SOURCE_DIR})
tovik_add_test(NAME var_test SOURCES var_test.cc
               LIBS tovik::host tovik::module_code)
