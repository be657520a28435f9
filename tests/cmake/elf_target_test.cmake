# Checks that a binary is an ELF file of the expected word size and processor,
# so that a cross build which quietly used the build machine's compiler fails
# here instead of passing every other suite. Run with -DBINARY=<file>
# -DCLASS=<32|64> -DMACHINE=<ELF processor number>.
file(READ ${BINARY} header LIMIT 20 HEX)
string(LENGTH "${header}" length)
if(NOT length EQUAL 40 OR NOT header MATCHES "^7f454c46")
  message(FATAL_ERROR "${BINARY} is not an ELF file")
endif()
string(SUBSTRING "${header}" 8 2 class)
string(SUBSTRING "${header}" 10 2 data)
# The processor field is two bytes at offset 18, in the file's byte order.
string(SUBSTRING "${header}" 36 2 first)
string(SUBSTRING "${header}" 38 2 second)
if(data STREQUAL "01")
  math(EXPR machine "0x${second}${first}")
else()
  math(EXPR machine "0x${first}${second}")
endif()
math(EXPR bits "32 * 0x${class}")
if(NOT bits EQUAL CLASS OR NOT machine EQUAL MACHINE)
  message(FATAL_ERROR "${BINARY}: ${bits}-bit ELF for processor ${machine}, "
                      "expected ${CLASS}-bit for processor ${MACHINE}")
endif()
