# The cipher key is a build setting (TOVIK_CIPHER_KEY, cmake/TovikOptions.cmake):
# 16 hex digits, turned into a generated header of eight byte constants for
# the cipher (and the benchmark).

if(NOT TOVIK_CIPHER_KEY MATCHES "^[0-9A-Fa-f]+$")
  message(FATAL_ERROR "TOVIK_CIPHER_KEY must hold 16 hexadecimal digits; "
                      "the value given has other characters")
endif()
string(LENGTH "${TOVIK_CIPHER_KEY}" _tovik_key_length)
if(NOT _tovik_key_length EQUAL 16)
  message(FATAL_ERROR "TOVIK_CIPHER_KEY must hold 16 hexadecimal digits; "
                      "the value given has ${_tovik_key_length}")
endif()

string(REGEX REPLACE "([0-9A-Fa-f][0-9A-Fa-f])" "0x\\1, " _tovik_key_bytes
                     "${TOVIK_CIPHER_KEY}")
set(TOVIK_CIPHER_KEY_BYTES "${_tovik_key_bytes}")
set(TOVIK_GENERATED_DIR ${PROJECT_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/cipher_key.h.in
               ${TOVIK_GENERATED_DIR}/codec/cipher_key.h @ONLY)
unset(_tovik_key_bytes)
unset(_tovik_key_length)
