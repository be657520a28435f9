# The cipher key is a build setting (TOVIK_CIPHER_KEY, cmake/TovikOptions.cmake):
# 16 hex digits, turned into a generated header of eight byte constants for
# the cipher (and the benchmark).

# tovik_cipher_key_header(KEY DIR) checks KEY (16 hexadecimal digits) and
# writes DIR/codec/cipher_key.h, the header the cipher's source reads its
# built-in key from. A codec compiled with DIR on its include path
# (tovik_codec_compile) has KEY built in.
function(tovik_cipher_key_header key dir)
  if(NOT key MATCHES "^[0-9A-Fa-f]+$")
    message(FATAL_ERROR "TOVIK_CIPHER_KEY must hold 16 hexadecimal digits; "
                        "the value given has other characters")
  endif()
  string(LENGTH "${key}" length)
  if(NOT length EQUAL 16)
    message(FATAL_ERROR "TOVIK_CIPHER_KEY must hold 16 hexadecimal digits; "
                        "the value given has ${length}")
  endif()
  string(REGEX REPLACE "([0-9A-Fa-f][0-9A-Fa-f])" "0x\\1, "
                       TOVIK_CIPHER_KEY_BYTES "${key}")
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/cipher_key.h.in
                 ${dir}/codec/cipher_key.h @ONLY)
endfunction()

set(TOVIK_GENERATED_DIR ${PROJECT_BINARY_DIR}/generated)
tovik_cipher_key_header("${TOVIK_CIPHER_KEY}" ${TOVIK_GENERATED_DIR})
