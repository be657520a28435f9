// blowfish_internal.h -- codec internals of the cipher. Applications must
// not use this header; it exists for the codec itself and its tests.
#ifndef TOVIK_CODEC_BLOWFISH_INTERNAL_H_
#define TOVIK_CODEC_BLOWFISH_INTERNAL_H_

#include <tovik/blowfish.h>
#include <tovik/key.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "codec/paths.h"

namespace tovik::internal {

// The standard initial values, compiled in.
extern const uint32_t kBlowfishInitialP[18];
extern const uint32_t kBlowfishInitialS[4][256];

// The process-wide context keyed with the built-in key, and the flag that
// says it has been keyed. Keyed once, on first use, never again: the first
// callers on any number of threads wait for that one keying, and later ones
// only read the flag. The flag is set (release) after the last word of the
// context is written. Key::Builtin() holds this context.
extern BlowfishContext SharedBlowfishContext;
extern std::atomic<bool> SharedBlowfishReady;

// SharedContext returns SharedBlowfishContext, keyed.
const BlowfishContext& SharedContext();

// BlowfishCryptBytes runs the |n| bytes at |data| through |context| in place
// on the active codec path, zero-filling the last block, for which there must
// be room, and returns the length in whole blocks. Any length is taken.
size_t BlowfishCryptBytes(const BlowfishContext& context, uint8_t* data,
                          size_t n, int32_t mode);

// BlowfishCryptString sets |out| to the bytes of |in| completed with zero
// bytes to a multiple of 8 and run through |context|; |in| and |out| may be
// the same string.
void BlowfishCryptString(const BlowfishContext& context, const std::string& in,
                         std::string& out, int32_t mode);

// SecureWipe zeroes |size| bytes at |p| with stores that survive
// optimisation even though the memory is dead afterwards.
void SecureWipe(void* p, size_t size);

// KeyAccess reaches the keyed context a Key holds.
struct KeyAccess {
  static const BlowfishContext& Context(const Key& key) {
    return *key.context_;
  }
};

}  // namespace tovik::internal

#endif  // TOVIK_CODEC_BLOWFISH_INTERNAL_H_
