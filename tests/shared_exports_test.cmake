# Checks what libtovik.so exports: every function of <tovik/c.h>, and
# otherwise only names of namespace tovik (and their type information and
# vtables) that the public headers declare, none in tovik::internal; no copy
# of a standard library template or other stray name. Run with -DNM=<nm>
# -DLIBRARY=<libtovik.so> -DHEADERS=<include/tovik>.
cmake_minimum_required(VERSION 3.22)
set(C_HEADER ${HEADERS}/c.h)
file(GLOB headers ${HEADERS}/*.h)
set(public "")
foreach(header IN LISTS headers)
  file(READ ${header} text)
  string(APPEND public "${text}")
endforeach()

execute_process(COMMAND ${NM} -D --defined-only -C ${LIBRARY}
                OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${listing}")
set(exported "")
set(stray "")
foreach(line IN LISTS lines)
  # "<address> <type> <name>", the name possibly with spaces.
  string(REGEX REPLACE "^[0-9a-f]* *[A-Za-z] " "" name "${line}")
  list(APPEND exported "${name}")
  if(name MATCHES "internal")
    list(APPEND stray "${name}")
  elseif(name MATCHES "^((typeinfo|typeinfo name|vtable) for )?tovik::([A-Za-z_0-9]+)")
    # The name right under tovik:: (a function, a variable, a class) must be
    # one that a public header declares.
    if(NOT public MATCHES "[^A-Za-z_0-9]${CMAKE_MATCH_3}[^A-Za-z_0-9]")
      list(APPEND stray "${name}")
    endif()
  elseif(NOT name MATCHES "^tovik_[a-z_0-9]+$")
    list(APPEND stray "${name}")
  endif()
endforeach()
if(stray)
  list(JOIN stray "\n  " stray)
  message(FATAL_ERROR "exported but not public:\n  ${stray}")
endif()

# The C interface, as its header declares it.
file(READ ${C_HEADER} header)
string(REGEX MATCHALL "[a-z_]+ \\**(tovik_[a-z_0-9]+)\\(" declarations
       "${header}")
set(missing "")
set(declared 0)
foreach(declaration IN LISTS declarations)
  string(REGEX REPLACE ".*(tovik_[a-z_0-9]+)\\($" "\\1" function
         "${declaration}")
  math(EXPR declared "${declared} + 1")
  if(NOT function IN_LIST exported)
    list(APPEND missing ${function})
  endif()
endforeach()
if(declared EQUAL 0)
  message(FATAL_ERROR "found no function in ${C_HEADER}")
endif()
if(missing)
  message(FATAL_ERROR "declared in ${C_HEADER} but not exported: ${missing}")
endif()
