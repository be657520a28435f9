// blowfish_internal.h -- codec internals of the cipher. Applications must
// not use this header; it exists for the codec itself and its tests.
#ifndef TOVIK_CODEC_BLOWFISH_INTERNAL_H_
#define TOVIK_CODEC_BLOWFISH_INTERNAL_H_

#include <tovik/blowfish.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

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

namespace internal {

// BlowfishCryptBlocksPortable enciphers or deciphers |blocks| consecutive
// 8-byte blocks at |data| in place; any other mode leaves them as they are.
void BlowfishCryptBlocksPortable(const BlowfishContext& context, uint8_t* data,
                                 size_t blocks, int32_t mode);

// RoundKeys writes the P-array in the order the rounds of |mode| use it:
// deciphering is enciphering with the P-array reversed.
void RoundKeys(const BlowfishContext& context, int32_t mode, uint32_t p[18]);

// The faster variants below give the same bytes as the portable one.

// Blocks per loop iteration of the interleaved variant.
inline constexpr size_t kInterleavedLanes = 4;

// BlowfishCryptBlocksInterleaved keeps kInterleavedLanes blocks in flight;
// plain C++, for every target.
void BlowfishCryptBlocksInterleaved(const BlowfishContext& context,
                                    uint8_t* data, size_t blocks, int32_t mode);

// x86 (64-bit and 32-bit) only, for CPUs with AVX2, resp. AVX-512F and
// AVX-512BW: 8, resp. 16, blocks per vector, the S-box reads done by gathers.
void BlowfishCryptBlocksAvx2(const BlowfishContext& context, uint8_t* data,
                             size_t blocks, int32_t mode);
void BlowfishCryptBlocksAvx512(const BlowfishContext& context, uint8_t* data,
                               size_t blocks, int32_t mode);

// x86 (64-bit and 32-bit) only, for CPUs with AVX-512 VBMI: 64 blocks at a time
// in byte slices, the S-box reads done by byte permutes.
void BlowfishCryptBlocksAvx512Vbmi(const BlowfishContext& context,
                                   uint8_t* data, size_t blocks, int32_t mode);

// WebAssembly SIMD128 builds only: 4 blocks per vector, several vectors in
// flight, the S-box reads done lane by lane.
void BlowfishCryptBlocksSimd128(const BlowfishContext& context, uint8_t* data,
                                size_t blocks, int32_t mode);

}  // namespace internal
}  // namespace tovik

#endif  // TOVIK_CODEC_BLOWFISH_INTERNAL_H_
