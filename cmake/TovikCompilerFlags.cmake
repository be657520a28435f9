# Compiler flags for the project's own targets, kept in one place. Targets
# link tovik::flags privately to get them.
add_library(tovik_flags INTERFACE)
add_library(tovik::flags ALIAS tovik_flags)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  target_compile_options(tovik_flags INTERFACE -Wall -Wextra)
endif()
