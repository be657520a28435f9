// export.h -- TOVIK_WEB_EXPORT marks a C function of the bridges that the
// WebAssembly module exports: its declaration is the export list. In the
// native build, where the bridges' tests run, it marks nothing.
#ifndef TOVIK_WEB_BRIDGE_EXPORT_H_
#define TOVIK_WEB_BRIDGE_EXPORT_H_

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#define TOVIK_WEB_EXPORT EMSCRIPTEN_KEEPALIVE
#else
#define TOVIK_WEB_EXPORT
#endif

#endif  // TOVIK_WEB_BRIDGE_EXPORT_H_
