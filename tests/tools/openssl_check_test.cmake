# The check docs/servers.md gives OpenSSL 3 users, run as written: a text
# completed with zero bytes to whole blocks (truncate -s %8), enciphered by
# `openssl enc -bf-ecb -nopad` with the key repeated to the 16 bytes that -K
# takes, then Base64, is what `tovik seal --key-file` prints. Also checks the
# reason for the repetition: -K fills a short key with zero bytes, which
# gives another key. Run with -DTOVIK=<command line> -DOPENSSL=<program>
# -DWORK=<scratch dir>.

function(expect what actual expected)
  if(NOT "${actual}" STREQUAL "${expected}")
    message(FATAL_ERROR "${what}:\n  got:      [${actual}]\n  expected: [${expected}]")
  endif()
endfunction()

function(run)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE out ERROR_VARIABLE err
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ARGN}: exit ${status}\n${err}")
  endif()
  string(STRIP "${out}" out)
  set(out "${out}" PARENT_SCOPE)
endfunction()

# openssl_sealed(VAR KEY_HEX): the sealed form of ${text} by OpenSSL alone.
function(openssl_sealed var key_hex)
  file(WRITE ${WORK}/filled "${text}")
  run(truncate -s %8 ${WORK}/filled)
  run(${OPENSSL} enc -bf-ecb -nopad -provider legacy -provider default
      -K ${key_hex} -in ${WORK}/filled -out ${WORK}/enciphered)
  run(${OPENSSL} base64 -A -in ${WORK}/enciphered)
  set(${var} "${out}" PARENT_SCOPE)
endfunction()

file(MAKE_DIRECTORY ${WORK})
set(text "A reply sealed on the server, checked by OpenSSL.")
file(WRITE ${WORK}/text "${text}")

# Key lengths that divide 16 bytes: repeated, they are the same key to the
# cipher, whose key schedule repeats the key anyway.
foreach(key 6b657931 0123456789abcdef 00112233445566778899aabbccddeeff)
  file(WRITE ${WORK}/key "${key}\n")
  execute_process(COMMAND ${TOVIK} seal --key-file ${WORK}/key
                  INPUT_FILE ${WORK}/text OUTPUT_VARIABLE ours
                  RESULT_VARIABLE status)
  expect("tovik seal exit status" "${status}" 0)
  string(STRIP "${ours}" ours)
  set(repeated "${key}")
  string(LENGTH "${repeated}" digits)
  while(digits LESS 32)
    string(APPEND repeated "${key}")
    string(LENGTH "${repeated}" digits)
  endwhile()
  openssl_sealed(theirs ${repeated})
  expect("key ${key} repeated to 16 bytes" "${ours}" "${theirs}")
  if(NOT key STREQUAL repeated)
    openssl_sealed(padded ${key})
    if(padded STREQUAL ours)
      message(FATAL_ERROR "key ${key} as it is: -K no longer fills it with "
                          "zero bytes; docs/servers.md needs another look")
    endif()
  endif()
endforeach()
