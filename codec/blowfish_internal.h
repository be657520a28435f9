// blowfish_internal.h -- codec internals of the cipher. Applications must
// not use this header; it exists for the codec itself and its tests.
#ifndef TOVIK_CODEC_BLOWFISH_INTERNAL_H_
#define TOVIK_CODEC_BLOWFISH_INTERNAL_H_

#include <cstddef>
#include <cstdint>

#include "codec/blowfish.h"

namespace tovik {

// The standard initial values, compiled in.
extern const uint32_t BlowfishInitialP[18];
extern const uint32_t BlowfishInitialS[4][256];

// The process-wide context that every sealing and opening uses, and the flag
// that says it has been keyed. Keyed once, on first use, never again.
extern BlowfishContext SharedBlowfishContext;
extern bool SharedBlowfishReady;

namespace internal {

// BlowfishCryptBlocksPortable enciphers or deciphers |blocks| consecutive
// 8-byte blocks at |data| in place; any other mode leaves them as they are.
void BlowfishCryptBlocksPortable(const BlowfishContext& context, uint8_t* data,
                                 size_t blocks, int32_t mode);

}  // namespace internal
}  // namespace tovik

#endif  // TOVIK_CODEC_BLOWFISH_INTERNAL_H_
