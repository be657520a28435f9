// blowfish_internal.h -- codec internals of the cipher. Applications must
// not use this header; it exists for the codec itself and its tests.
#ifndef TOVIK_CODEC_BLOWFISH_INTERNAL_H_
#define TOVIK_CODEC_BLOWFISH_INTERNAL_H_

#include <tovik/blowfish.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "codec/paths.h"

namespace tovik {

// The standard initial values, compiled in.
extern const uint32_t BlowfishInitialP[18];
extern const uint32_t BlowfishInitialS[4][256];

// The process-wide context that every sealing and opening uses, and the flag
// that says it has been keyed. Keyed once, on first use, never again: the
// first callers on any number of threads wait for that one keying, and later
// ones only read the flag. The flag is set (release) after the last word of
// the context is written.
extern BlowfishContext SharedBlowfishContext;
extern std::atomic<bool> SharedBlowfishReady;

}  // namespace tovik

#endif  // TOVIK_CODEC_BLOWFISH_INTERNAL_H_
