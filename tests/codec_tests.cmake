# The codec's suites that need nothing but the codec: included by
# tests/CMakeLists.txt, and by the top-level file in WebAssembly builds made
# with -DTOVIK_WASM_CODEC_TESTS=ON, where they run in Node (the build's
# emulator), so that the scalar and the SIMD128 codec pass the same tests.
# scripts/test-web builds them all there through wasm_codec_tests.
if(EMSCRIPTEN)
  add_custom_target(wasm_codec_tests)
endif()
foreach(suite blowfish base64 sealing stream codec_paths)
  tovik_add_test(NAME ${suite}_test
                 SOURCES ${CMAKE_CURRENT_LIST_DIR}/${suite}_test.cc
                 LIBS tovik::codec)
  if(EMSCRIPTEN)
    # In Node: memory that grows for the long texts, and the module compiled
    # as the program starts (this emscripten's loader would fetch it
    # otherwise, which Node cannot do for a file).
    target_link_options(${suite}_test PRIVATE -sENVIRONMENT=node
                        -sALLOW_MEMORY_GROWTH -sWASM_ASYNC_COMPILATION=0)
    add_dependencies(wasm_codec_tests ${suite}_test)
  endif()
endforeach()
target_compile_definitions(blowfish_test PRIVATE
  TOVIK_TEST_CIPHER_KEY="${TOVIK_CIPHER_KEY}")
