# Suites for the message protocol, the platform layer, the host, the module
# binary and `tovik host`.
find_package(nlohmann_json REQUIRED)

# tests/protocol/corpus.tsv holds request -> reply pairs recorded with this
# cipher key: the in-process suite, `tovik host --json` in every build tree
# and the web element all replay it. Other keys give other sealed texts.
set(_tovik_corpus ${PROJECT_SOURCE_DIR}/tests/protocol/corpus.tsv)
if(TOVIK_CIPHER_KEY STREQUAL "0d79f3507d57d6df")
  set(_tovik_corpus_applies TRUE)
else()
  set(_tovik_corpus_applies FALSE)
  message(STATUS "The protocol corpus was recorded with the default cipher "
                 "key: with this key it is not replayed")
endif()

tovik_add_test(NAME protocol_test SOURCES protocol_test.cc
               LIBS tovik::module_code tovik::host
                    nlohmann_json::nlohmann_json)
if(_tovik_corpus_applies)
  target_compile_definitions(protocol_test PRIVATE
    TOVIK_PROTOCOL_CORPUS="${_tovik_corpus}")
endif()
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
tovik_command_line(_tovik_line tovik)
foreach(case plain one_line_each json json_escapes missing_module bad_option)
  add_test(NAME TovikHost.${case}
           COMMAND ${CMAKE_COMMAND} -DCASE=${case} "-DTOVIK=${_tovik_line}"
                   -DWORK=${CMAKE_CURRENT_BINARY_DIR}/host_command_test
                   -P ${CMAKE_CURRENT_SOURCE_DIR}/host_command_test.cmake)
endforeach()
if(_tovik_corpus_applies)
  add_test(NAME TovikHost.protocol_corpus
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/protocol/replay
                   ${_tovik_corpus} ${_tovik_line})
endif()

if(NOT EMSCRIPTEN)
  tovik_add_command_test(NAME host_command_stream_test
                         SOURCES host_command_stream_test.cc)
endif()

tovik_add_test(NAME utf8_test SOURCES utf8_test.cc LIBS tovik::host)
tovik_add_test(NAME value_wire_test SOURCES value_wire_test.cc
               LIBS tovik::host)
if(TARGET tovik_host_json)
  tovik_add_test(NAME value_json_test SOURCES value_json_test.cc
                 LIBS tovik::host_json)
endif()
tovik_add_test(NAME var_store_test SOURCES var_store_test.cc LIBS tovik::host)
tovik_add_test(NAME line_reader_test SOURCES line_reader_test.cc
               LIBS tovik::tools)
tovik_add_test(NAME var_test SOURCES var_test.cc
               LIBS tovik::host tovik::module_code)
