// paths.h -- the functions of every codec path, one file per path and one
// name per path: the path called "avx2" in the table of codec/dispatch.cc is
// BlowfishCryptBlocksAvx2 and Base64EncodeAvx2 / Base64DecodeAvx2, in
// blowfish_avx2.cc and base64_avx2.cc. Applications must not use this header;
// it exists for the codec itself and its tests (see codec/dispatch.h for the
// contract every path keeps).
#ifndef TOVIK_CODEC_PATHS_H_
#define TOVIK_CODEC_PATHS_H_

#include <tovik/blowfish.h>

#include <cstddef>
#include <cstdint>

// The x86 vector paths are compiled into a baseline library: each of their
// functions asks for its instruction set itself, and the path table offers
// the path only where the CPU has it.
#define TOVIK_TARGET(features) __attribute__((target(features)))
#define TOVIK_TARGET_AVX2 TOVIK_TARGET("avx2")
#define TOVIK_TARGET_AVX512 TOVIK_TARGET("avx512f,avx512bw")
#define TOVIK_TARGET_AVX512VBMI TOVIK_TARGET("avx512f,avx512bw,avx512vbmi")

namespace tovik::internal {

// "portable" (blowfish.cc, base64.cc): one block at a time, one character per
// step; the reference the others are tested against. The Blowfish function
// enciphers or deciphers |blocks| consecutive 8-byte blocks at |data| in
// place; any other mode leaves them as they are.
void BlowfishCryptBlocksPortable(const BlowfishContext& context, uint8_t* data,
                                 size_t blocks, int32_t mode);
size_t Base64EncodePortable(const uint8_t* in, size_t n, char* out);
size_t Base64DecodePortable(const char* in, size_t m, uint8_t* out);

// "wide" (blowfish.cc, base64.cc), plain C++ for every target: kWideLanes
// blocks in flight; two characters per table read when encoding, groups of
// plain digits decoded with one check when decoding. The vector Blowfish
// paths hand it their short runs and tails.
inline constexpr size_t kWideLanes = 4;
void BlowfishCryptBlocksWide(const BlowfishContext& context, uint8_t* data,
                             size_t blocks, int32_t mode);
size_t Base64EncodeWide(const uint8_t* in, size_t n, char* out);
size_t Base64DecodeWide(const char* in, size_t m, uint8_t* out);

// "avx2" (blowfish_avx2.cc, base64_avx2.cc), x86 (64-bit and 32-bit) with
// AVX2: 8 blocks per vector, S-box reads by gathers; 24 bytes or 32
// characters per step.
void BlowfishCryptBlocksAvx2(const BlowfishContext& context, uint8_t* data,
                             size_t blocks, int32_t mode);
size_t Base64EncodeAvx2(const uint8_t* in, size_t n, char* out);
size_t Base64DecodeAvx2(const char* in, size_t m, uint8_t* out);

// "avx512" (blowfish_avx512.cc), x86 with AVX-512F and AVX-512BW: 16 blocks
// per vector, gathers. Its Base64 is the avx2 pair.
void BlowfishCryptBlocksAvx512(const BlowfishContext& context, uint8_t* data,
                               size_t blocks, int32_t mode);

// "avx512vbmi" (blowfish_avx512vbmi.cc), x86 with AVX-512 VBMI: 64 blocks at
// a time in byte slices, S-box reads by byte permutes. Its Base64 is the avx2
// pair.
void BlowfishCryptBlocksAvx512Vbmi(const BlowfishContext& context,
                                   uint8_t* data, size_t blocks, int32_t mode);

// "simd128" (blowfish_simd128.cc, base64_simd128.cc), WebAssembly builds
// with SIMD128 only: 4 blocks per vector, several vectors in flight, S-box
// reads lane by lane (for the shared context, three per round: the first two
// boxes tabled as sums); 12 bytes or 16 characters per step.
void BlowfishCryptBlocksSimd128(const BlowfishContext& context, uint8_t* data,
                                size_t blocks, int32_t mode);
size_t Base64EncodeSimd128(const uint8_t* in, size_t n, char* out);
size_t Base64DecodeSimd128(const char* in, size_t m, uint8_t* out);

// RoundKeys writes the P-array in the order the rounds of |mode| use it:
// deciphering is enciphering with the P-array reversed.
void RoundKeys(const BlowfishContext& context, int32_t mode, uint32_t p[18]);

// The head and tail every vector Blowfish path shares: other modes leave the
// data as it is; whole runs of kStep blocks go to |crypt_runs| (with the
// P-array in round order, the data, and the number of runs), and what is
// left goes to the wide loop.
template <size_t kStep, void (*crypt_runs)(const BlowfishContext&,
                                           const uint32_t*, uint8_t*, size_t)>
void BlowfishCryptBlocksInRuns(const BlowfishContext& context, uint8_t* data,
                               size_t blocks, int32_t mode) {
  if (mode != kBlowfishEncipher && mode != kBlowfishDecipher) return;
  const size_t runs = blocks / kStep;
  if (runs > 0) {
    uint32_t p[18];
    RoundKeys(context, mode, p);
    crypt_runs(context, p, data, runs);
  }
  BlowfishCryptBlocksWide(context, data + 8 * kStep * runs,
                          blocks - kStep * runs, mode);
}

}  // namespace tovik::internal

#endif  // TOVIK_CODEC_PATHS_H_
