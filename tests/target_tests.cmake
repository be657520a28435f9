# The programs and the module binary must be built for the processor the
# build targets. Processors without an entry here are not checked.
string(TOLOWER "${CMAKE_SYSTEM_PROCESSOR}" _tovik_processor)
if(_tovik_processor MATCHES "^(i[3-6]86|x86)$")
  set(_tovik_elf 32 3)
elseif(_tovik_processor MATCHES "^(x86_64|amd64)$")
  set(_tovik_elf 64 62)
elseif(_tovik_processor MATCHES "^arm")
  set(_tovik_elf 32 40)
elseif(_tovik_processor MATCHES "^(aarch64|arm64)$")
  set(_tovik_elf 64 183)
endif()

if(_tovik_elf AND NOT EMSCRIPTEN)
  list(GET _tovik_elf 0 _tovik_class)
  list(GET _tovik_elf 1 _tovik_machine)
  foreach(target tovik tovik_module)
    if(TARGET ${target})
      add_test(NAME TargetBinary.${target}
               COMMAND ${CMAKE_COMMAND} -DBINARY=$<TARGET_FILE:${target}>
                       -DCLASS=${_tovik_class} -DMACHINE=${_tovik_machine}
                       -P ${CMAKE_CURRENT_SOURCE_DIR}/elf_target_test.cmake)
    endif()
  endforeach()
endif()
