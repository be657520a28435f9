// blowfish_avx512.cc -- Blowfish ECB with AVX-512: the halves of 16 blocks per
// vector, S-box reads by gathers.

// GCC 12's AVX-512 intrinsics start from deliberately undefined vectors, and
// its uninitialised-use check reports them once they are inlined here.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <immintrin.h>

#include "codec/blowfish_internal.h"

namespace tovik::internal {
namespace {

// Vectors of 16 blocks kept in flight: gathers have long latency, and
// independent groups hide it.
constexpr int kGroups = 2;

// Blowfish round function for 16 blocks at once: each byte of the 32-bit half indexes one S-box
// through a gather with scale 4, and the results combine as ((S0 + S1) ^ S2) + S3, wrapping mod
// 2^32.
TOVIK_TARGET_AVX512 inline __m512i F(const BlowfishContext& c, __m512i x) {
  const __m512i byte = _mm512_set1_epi32(0xff);
  const __m512i a = _mm512_srli_epi32(x, 24);
  const __m512i b = _mm512_and_si512(_mm512_srli_epi32(x, 16), byte);
  const __m512i d = _mm512_and_si512(x, byte);
  const __m512i cc = _mm512_and_si512(_mm512_srli_epi32(x, 8), byte);
  const __m512i s0 = _mm512_i32gather_epi32(a, c.S[0], 4);
  const __m512i s1 = _mm512_i32gather_epi32(b, c.S[1], 4);
  const __m512i s2 = _mm512_i32gather_epi32(cc, c.S[2], 4);
  const __m512i s3 = _mm512_i32gather_epi32(d, c.S[3], 4);
  return _mm512_add_epi32(_mm512_xor_si512(_mm512_add_epi32(s0, s1), s2), s3);
}

// Byte order within each 32-bit word: the halves are big-endian.
TOVIK_TARGET_AVX512 inline __m512i SwapBytes(__m512i v) {
  // The byte shuffle works inside each 128-bit lane only, so the same reversal pattern is
  // broadcast to all four lanes.
  const __m512i order = _mm512_broadcast_i32x4(
      _mm_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12));
  return _mm512_shuffle_epi8(v, order);
}

TOVIK_TARGET_AVX512 void CryptGroups(const BlowfishContext& c,
                                     const uint32_t* p, uint8_t* data) {
  // Each 64-byte load holds 8 blocks as L R pairs; with two sources, indexes 0-15 pick from lo and
  // 16-31 from hi, so evens collects the 16 left halves in block order and odds the 16 right
  // halves.
  const __m512i evens = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20,
                                          22, 24, 26, 28, 30);
  const __m512i odds = _mm512_add_epi32(evens, _mm512_set1_epi32(1));
  __m512i l[kGroups], r[kGroups];
  for (int g = 0; g < kGroups; ++g) {
    const __m512i lo = SwapBytes(_mm512_loadu_si512(data + 128 * g));
    const __m512i hi = SwapBytes(_mm512_loadu_si512(data + 128 * g + 64));
    l[g] = _mm512_permutex2var_epi32(lo, evens, hi);
    r[g] = _mm512_permutex2var_epi32(lo, odds, hi);
  }
  // |p| is already in the round order for the chosen direction, so this one loop both encrypts and
  // decrypts.
  for (int i = 0; i < 16; i += 2) {
    const __m512i p0 = _mm512_set1_epi32(static_cast<int>(p[i]));
    const __m512i p1 = _mm512_set1_epi32(static_cast<int>(p[i + 1]));
    for (int g = 0; g < kGroups; ++g) {
      l[g] = _mm512_xor_si512(l[g], p0);
      r[g] = _mm512_xor_si512(r[g], _mm512_xor_si512(F(c, l[g]), p1));
    }
    // The second half-round runs only after every group's first, so the gathers of independent
    // groups can overlap.
    for (int g = 0; g < kGroups; ++g) l[g] = _mm512_xor_si512(l[g], F(c, r[g]));
  }
  const __m512i p16 = _mm512_set1_epi32(static_cast<int>(p[16]));
  const __m512i p17 = _mm512_set1_epi32(static_cast<int>(p[17]));
  // Re-interleaves the halves: index 16 + k picks right[k], so first yields L0 R0 ... L7 R7 for
  // blocks 0-7, and second, offset by 8, covers blocks 8-15.
  const __m512i first =
      _mm512_setr_epi32(0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
  const __m512i second = _mm512_add_epi32(first, _mm512_set1_epi32(8));
  for (int g = 0; g < kGroups; ++g) {
    const __m512i left = _mm512_xor_si512(r[g], p17);
    const __m512i right = _mm512_xor_si512(l[g], p16);
    _mm512_storeu_si512(data + 128 * g, SwapBytes(_mm512_permutex2var_epi32(
                                            left, first, right)));
    _mm512_storeu_si512(
        data + 128 * g + 64,
        SwapBytes(_mm512_permutex2var_epi32(left, second, right)));
  }
}

// 32 blocks, 256 bytes, per run; CryptRuns steps by 8 * kStep bytes.
constexpr size_t kStep = 16 * kGroups;

TOVIK_TARGET_AVX512 void CryptRuns(const BlowfishContext& c, const uint32_t* p,
                                   uint8_t* data, size_t runs) {
  for (; runs > 0; --runs, data += 8 * kStep) CryptGroups(c, p, data);
}

}  // namespace

void BlowfishCryptBlocksAvx512(const BlowfishContext& context, uint8_t* data,
                               size_t blocks, int32_t mode) {
  BlowfishCryptBlocksInRuns<kStep, CryptRuns>(context, data, blocks, mode);
}

}  // namespace tovik::internal
