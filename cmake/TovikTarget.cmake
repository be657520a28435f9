# The processor this build's binaries are for, worked out once. Everything
# that depends on it (the codec's vector sources, the module's file name, the
# checks that the binaries are for the right processor, scripts/check-identical
# through the cache) reads these:
#   TOVIK_TARGET_ARCH        x86_64, x86_32, arm32, arm64, wasm32 or other
#   TOVIK_TARGET_ELF_CLASS   32 or 64: the word size of its ELF files
#   TOVIK_TARGET_ELF_MACHINE the ELF processor number (empty when not ELF or
#                            not in the table)

# tovik_target_arch_of(VAR PROCESSOR) sets VAR to the architecture name of a
# CMAKE_SYSTEM_PROCESSOR value. 64-bit ARM is tested before "arm", which would
# take it for 32-bit ARM.
function(tovik_target_arch_of var processor)
  string(TOLOWER "${processor}" p)
  if(p MATCHES "^(x86_64|amd64|x64)$")
    set(arch x86_64)
  elseif(p MATCHES "^(i[3-6]86|x86)$")
    set(arch x86_32)
  elseif(p MATCHES "^(aarch64|arm64)")
    set(arch arm64)
  elseif(p MATCHES "^arm")
    set(arch arm32)
  elseif(p STREQUAL "wasm32")
    set(arch wasm32)
  else()
    set(arch other)
  endif()
  set(${var} ${arch} PARENT_SCOPE)
endfunction()

# tovik_elf_of(CLASS_VAR MACHINE_VAR ARCH) sets the ELF word size and
# processor number of an architecture; both empty where it has none.
function(tovik_elf_of class_var machine_var arch)
  set(class "")
  set(machine "")
  if(arch STREQUAL "x86_64")
    set(class 64)
    set(machine 62)
  elseif(arch STREQUAL "x86_32")
    set(class 32)
    set(machine 3)
  elseif(arch STREQUAL "arm64")
    set(class 64)
    set(machine 183)
  elseif(arch STREQUAL "arm32")
    set(class 32)
    set(machine 40)
  endif()
  set(${class_var} "${class}" PARENT_SCOPE)
  set(${machine_var} "${machine}" PARENT_SCOPE)
endfunction()

# Run as a script (the table's test), only the functions above are wanted.
if(CMAKE_SCRIPT_MODE_FILE)
  return()
endif()

# The emscripten toolchain names a processor of its own choosing; what runs
# is WebAssembly whatever it says.
if(EMSCRIPTEN)
  set(_tovik_arch wasm32)
else()
  tovik_target_arch_of(_tovik_arch "${CMAKE_SYSTEM_PROCESSOR}")
endif()
tovik_elf_of(_tovik_elf_class _tovik_elf_machine ${_tovik_arch})
# In the cache for the scripts that look at a build tree from outside.
set(TOVIK_TARGET_ARCH ${_tovik_arch} CACHE INTERNAL
    "Architecture the build's binaries are for")
set(TOVIK_TARGET_ELF_CLASS "${_tovik_elf_class}" CACHE INTERNAL
    "ELF word size of the build's binaries")
set(TOVIK_TARGET_ELF_MACHINE "${_tovik_elf_machine}" CACHE INTERNAL
    "ELF processor number of the build's binaries")
unset(_tovik_arch)
unset(_tovik_elf_class)
unset(_tovik_elf_machine)
