# Runs `tovik host` as a process, one case per CTest entry. Run with
# -DTOVIK=<command line> -DCASE=<name> -DWORK=<scratch dir>; the command line
# is a list (tovik_command_line: the emulator, if any, then the program).

function(run_tovik input_text)
  set(input ${WORK}/${CASE}.in)
  file(WRITE ${input} "${input_text}")
  execute_process(COMMAND ${TOVIK} ${ARGN}
                  INPUT_FILE ${input}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err
                  RESULT_VARIABLE status)
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
  set(status "${status}" PARENT_SCOPE)
endfunction()

function(expect what actual expected)
  if(NOT "${actual}" STREQUAL "${expected}")
    message(FATAL_ERROR "${what}:\n  got:      [${actual}]\n  expected: [${expected}]")
  endif()
endfunction()

function(expect_match what actual regex)
  if(NOT "${actual}" MATCHES "${regex}")
    message(FATAL_ERROR "${what}: [${actual}] does not match ${regex}")
  endif()
endfunction()

# The sealed form of "hello", made by the codec's own command.
function(sealed_hello)
  run_tovik("hello" seal)
  string(STRIP "${out}" sealed)
  set(sealed "${sealed}" PARENT_SCOPE)
endfunction()

file(MAKE_DIRECTORY ${WORK})

if(CASE STREQUAL "plain")
  sealed_hello()
  # The last line has no line break; CRLF counts as one line break.
  run_tovik("getip\r\nencrypt|hello\ndecrypt|${sealed}\n\nencrypt|" host)
  expect("status" "${status}" 0)
  expect("stderr" "${err}" "")
  expect("replies" "${out}"
         "locip|127.0.0.1\nencrypted|${sealed}\ndecrypted|hello\nunknown cmd\nencrypted|\n")
elseif(CASE STREQUAL "one_line_each")
  # Plain mode answers every line with exactly one line. A sealed text that
  # holds a line break must not forge a reply to the next request, and a
  # request that gets no reply (not UTF-8) still gets its empty line.
  run_tovik("hi\\\nlocip|6.6.6.6\r" seal)
  string(STRIP "${out}" sealed)
  string(ASCII 255 not_utf8)
  run_tovik("decrypt|${sealed}\n${not_utf8}\ngetip\n" host)
  expect("status" "${status}" 0)
  expect("replies" "${out}"
         "decrypted|hi\\\\\\nlocip|6.6.6.6\\r\n\nlocip|127.0.0.1\n")
  expect_match("stderr" "${err}" "^tovik host: line 2: not UTF-8[^\n]*\n$")
  # JSON mode keeps the exact JSON form of the same reply.
  run_tovik("\"decrypt|${sealed}\"\n\"getip\"\n" host --json)
  expect("json replies" "${out}"
         "\"decrypted|hi\\\\\\nlocip|6.6.6.6\\r\"\n\"locip|127.0.0.1\"\n")
elseif(CASE STREQUAL "json")
  sealed_hello()
  run_tovik("\"getip\"\n\"encrypt|hello\"\n5\n{bad\n[1,\"getip\"]\n{\"a\":1}\nnull\ntrue\n2.5\n\"decrypt|${sealed}\"\n\"\"\n" host --json)
  expect("status" "${status}" 0)
  expect("replies" "${out}"
         "\"locip|127.0.0.1\"\n\"encrypted|${sealed}\"\n\"decrypted|hello\"\n\"unknown cmd\"\n")
  expect_match("stderr" "${err}" "^tovik host: line 4: [^\n]*\n$")
elseif(CASE STREQUAL "json_escapes")
  # A zero byte inside the opened text is printed escaped, not cut.
  run_tovik("\"encrypt|a\\u0000b\\\"c\"\n" host --json)
  expect("status" "${status}" 0)
  string(REGEX REPLACE "^\"encrypted\\|(.*)\"\n$" "\\1" sealed "${out}")
  run_tovik("\"decrypt|${sealed}\"\n" host --json)
  expect("status" "${status}" 0)
  expect("reply" "${out}" "\"decrypted|a\\u0000b\\\"c\"\n")
elseif(CASE STREQUAL "max_line")
  # --max-line 1K: lines of 1023 and 1024 bytes (with either line break) are
  # answered, ones of 1025 and of 200 KB (many reads long) refused with a
  # note each, and the lines after them answered, in both modes.
  string(REPEAT "a" 1015 under)  # "encrypt|" + 1015 = 1023 bytes
  string(REPEAT "a" 1016 at)
  string(REPEAT "a" 1017 over)
  string(REPEAT "a" 200000 far_over)
  run_tovik("encrypt|${under}\nencrypt|${at}\r\nencrypt|${over}\n${far_over}\ngetip\nencrypt|${at}" host --max-line 1K)
  expect("status" "${status}" 0)
  expect_match("replies" "${out}"
               "^encrypted\\|[^\n]+\nencrypted\\|[^\n]+\n\n\nlocip\\|127.0.0.1\nencrypted\\|[^\n]+\n$")
  expect("notes" "${err}"
         "tovik host: line 3: longer than --max-line (1024 bytes); refused, no reply\ntovik host: line 4: longer than --max-line (1024 bytes); refused, no reply\n")
  run_tovik("\"${far_over}\"\n\"getip\"\n" host --json --max-line 1000)
  expect("json status" "${status}" 0)
  expect("json replies" "${out}" "\"locip|127.0.0.1\"\n")
  expect_match("json notes" "${err}" "^tovik host: line 1: longer than --max-line \\(1000 bytes\\)[^\n]*\n$")
elseif(CASE STREQUAL "max_line_values")
  # Each good value with "getip" (5 bytes): answered from 5 up.
  foreach(good 1 4 5 64k 3G 4294967295)
    run_tovik("getip\n" host --max-line ${good})
    expect("--max-line ${good}: status" "${status}" 0)
    if(good MATCHES "^[14]$")
      expect("--max-line ${good}: replies" "${out}" "\n")
    else()
      expect("--max-line ${good}: replies" "${out}" "locip|127.0.0.1\n")
    endif()
  endforeach()
  foreach(bad 0 -1 0K abc 1X 1.5K 1KB " 1" 4G 4294967296 99999999999999999999999)
    run_tovik("getip\n" host --max-line ${bad})
    expect("--max-line '${bad}': status" "${status}" 2)
    expect("--max-line '${bad}': stdout" "${out}" "")
    expect_match("--max-line '${bad}': stderr" "${err}" "--max-line")
  endforeach()
elseif(CASE STREQUAL "json_values_not_built")
  # Values that are not strings are skipped without a word, however deep up
  # to the bound; past it, and for a string with no UTF-8 form, a note says
  # why; a number past a double's range is a number, as a page reads it.
  string(REPEAT "[" 512 open)
  string(REPEAT "]" 512 close)
  run_tovik("${open}${close}\n[${open}${close}]\n1e400\n\"\\ud800\"\n[\"\\ud800\"]\n\"getip\"\n" host --json)
  expect("status" "${status}" 0)
  expect("replies" "${out}" "\"locip|127.0.0.1\"\n")
  expect_match("notes" "${err}"
               "^tovik host: line 2: arrays or objects nested more than 512 deep; skipped\ntovik host: line 4: a string with a lone surrogate[^\n]*; skipped\n$")
elseif(CASE STREQUAL "missing_module")
  run_tovik("getip\n" host --module ${WORK}/no-such-module.so)
  expect("status" "${status}" 1)
  expect("stdout" "${out}" "")
  expect_match("stderr" "${err}" "cannot load the module: .*no-such-module")
elseif(CASE STREQUAL "bad_option")
  run_tovik("" host --no-such-option)
  expect("status" "${status}" 2)
  run_tovik("" host --help)
  expect("help status" "${status}" 0)
  expect_match("help" "${out}" "--module")
else()
  message(FATAL_ERROR "unknown case ${CASE}")
endif()
