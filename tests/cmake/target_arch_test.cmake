# Checks the processor table of cmake/TovikTarget.cmake: each
# CMAKE_SYSTEM_PROCESSOR spelling toolchains use maps to its architecture and
# ELF numbers. Run with -DTOVIK_TARGET=<path of TovikTarget.cmake>.
include(${TOVIK_TARGET})

# processor -> architecture, ELF class, ELF machine ("-" for none).
set(cases
  "x86_64 x86_64 64 62"
  "AMD64 x86_64 64 62"
  "amd64 x86_64 64 62"
  "i386 x86_32 32 3"
  "i686 x86_32 32 3"
  "x86 x86_32 32 3"
  "arm arm32 32 40"
  "armv7l arm32 32 40"
  "armv7-a arm32 32 40"
  "aarch64 arm64 64 183"
  "arm64 arm64 64 183"
  "ARM64 arm64 64 183"
  "wasm32 wasm32 - -"
  "riscv64 other - -"
  "- other - -")
set(failures "")
foreach(case IN LISTS cases)
  string(REPLACE " " ";" fields "${case}")
  list(GET fields 0 processor)
  list(GET fields 1 want_arch)
  list(GET fields 2 want_class)
  list(GET fields 3 want_machine)
  foreach(name processor want_class want_machine)
    if(${name} STREQUAL "-")
      set(${name} "")
    endif()
  endforeach()
  tovik_target_arch_of(arch "${processor}")
  tovik_elf_of(class machine ${arch})
  if(NOT arch STREQUAL want_arch OR NOT "${class}" STREQUAL "${want_class}"
     OR NOT "${machine}" STREQUAL "${want_machine}")
    string(APPEND failures
           "\n  '${processor}': ${arch} ${class} ${machine}, expected "
           "${want_arch} ${want_class} ${want_machine}")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "processor table:${failures}")
endif()
