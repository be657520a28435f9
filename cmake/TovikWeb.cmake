# Settings for the WebAssembly build (emcmake cmake ...). Every C++ target
# must agree on exception catching, so it is set here for all of them.
add_compile_options(-sDISABLE_EXCEPTION_CATCHING=0)
add_link_options(-sDISABLE_EXCEPTION_CATCHING=0)
