# Suites for the message protocol, the platform layer, the host, the module
# binary and `tovik host`.
tovik_add_test(NAME dispatch_test SOURCES dispatch_test.cc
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
