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

// BlowfishCryptBytes runs the |n| bytes at |data| through the shared context
// in place (BlowfishCryptBuffer), zero-filling the last block, for which
// there must be room, and returns the length in whole blocks. Any length is
// taken: the buffer layer counts in signed 32-bit lengths, so longer ones go
// in pieces, which ECB allows because every block stands alone. The buffer
// layer is called at least once, so that an empty first use still keys the
// context.
size_t BlowfishCryptBytes(uint8_t* data, size_t n, int32_t mode);

}  // namespace tovik

#endif  // TOVIK_CODEC_BLOWFISH_INTERNAL_H_
