# Settings for the WebAssembly build (emcmake cmake ...). Every C++ target
# must agree on exception catching, so it is set here for all of them. C++
# exceptions are WebAssembly exceptions (every browser since 2022, Node 17
# and later): a call that may throw then costs nothing extra, where catching
# them in JavaScript sends every such call out through a JavaScript wrapper.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)

# tovik_add_wasm_module(<target> LOADER <name> ENVIRONMENT <list>
#   MAXIMUM_MEMORY <bytes> ABI <marker> [OUTPUT_NAME <name>]
#   LINK <targets...>)
# links a WebAssembly module with an ES module loader (<name>.mjs and .wasm
# in bin/) whose factory is called <LOADER>. The C functions the JavaScript
# side calls are exported by their declarations (TOVIK_WEB_EXPORT in
# web/bridge/export.h); the allocator comes with every module, since the
# JavaScript side passes its bytes through it. The loader's module object
# carries <marker> as tovikAbi: the marker its .wasm must report
# (web/bridge/abi.h).
function(tovik_add_wasm_module target)
  cmake_parse_arguments(PARSE_ARGV 1 arg ""
    "LOADER;ENVIRONMENT;MAXIMUM_MEMORY;OUTPUT_NAME;ABI" "LINK")
  add_executable(${target})
  if(NOT arg_OUTPUT_NAME)
    set(arg_OUTPUT_NAME ${target})
  endif()
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${arg_OUTPUT_NAME}
    SUFFIX .mjs
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  target_link_libraries(${target} PRIVATE ${arg_LINK} tovik::flags)
  set(pre_js ${CMAKE_CURRENT_BINARY_DIR}/${target}_abi.js)
  file(CONFIGURE OUTPUT ${pre_js}
    CONTENT "Module['tovikAbi'] = ${arg_ABI};\n")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${pre_js})
  target_link_options(${target} PRIVATE
    --no-entry --pre-js ${pre_js}
    -sMODULARIZE -sEXPORT_ES6 -sEXPORT_NAME=${arg_LOADER}
    -sENVIRONMENT=${arg_ENVIRONMENT}
    -sALLOW_MEMORY_GROWTH -sMAXIMUM_MEMORY=${arg_MAXIMUM_MEMORY}
    -sEXPORTED_FUNCTIONS=_malloc,_free
    -sEXPORTED_RUNTIME_METHODS=HEAPU8)
endfunction()
