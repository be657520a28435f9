// blowfish_avx2.cc -- Blowfish ECB with AVX2: the halves of 8 blocks per
// vector, S-box reads by gathers.

#include <immintrin.h>

#include "codec/blowfish_internal.h"

namespace tovik::internal {
namespace {

// Vectors of 8 blocks kept in flight: gathers have long latency, and
// independent groups hide it.
constexpr int kGroups = 4;

TOVIK_TARGET_AVX2 inline __m256i Gather(const uint32_t* box, __m256i index) {
  return _mm256_i32gather_epi32(reinterpret_cast<const int*>(box), index, 4);
}

TOVIK_TARGET_AVX2 inline __m256i F(const BlowfishContext& c, __m256i x) {
  const __m256i byte = _mm256_set1_epi32(0xff);
  const __m256i s0 = Gather(c.S[0], _mm256_srli_epi32(x, 24));
  const __m256i s1 =
      Gather(c.S[1], _mm256_and_si256(_mm256_srli_epi32(x, 16), byte));
  const __m256i s2 =
      Gather(c.S[2], _mm256_and_si256(_mm256_srli_epi32(x, 8), byte));
  const __m256i s3 = Gather(c.S[3], _mm256_and_si256(x, byte));
  return _mm256_add_epi32(_mm256_xor_si256(_mm256_add_epi32(s0, s1), s2), s3);
}

// Byte order within each 32-bit word: the halves are big-endian.
TOVIK_TARGET_AVX2 inline __m256i SwapBytes(__m256i v) {
  const __m256i order =
      _mm256_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12, 3,
                       2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
  return _mm256_shuffle_epi8(v, order);
}

TOVIK_TARGET_AVX2 void CryptGroups(const BlowfishContext& c, const uint32_t* p,
                                   uint8_t* data) {
  // Each load holds four blocks, L R L R ...; this order puts their four left
  // halves in the low lane and their right halves in the high one.
  const __m256i split = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
  const __m256i join = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  __m256i l[kGroups], r[kGroups];
  for (int g = 0; g < kGroups; ++g) {
    const auto* at = reinterpret_cast<const __m256i*>(data + 64 * g);
    const __m256i lo =
        _mm256_permutevar8x32_epi32(SwapBytes(_mm256_loadu_si256(at)), split);
    const __m256i hi = _mm256_permutevar8x32_epi32(
        SwapBytes(_mm256_loadu_si256(at + 1)), split);
    l[g] = _mm256_permute2x128_si256(lo, hi, 0x20);
    r[g] = _mm256_permute2x128_si256(lo, hi, 0x31);
  }
  for (int i = 0; i < 16; i += 2) {
    const __m256i p0 = _mm256_set1_epi32(static_cast<int>(p[i]));
    const __m256i p1 = _mm256_set1_epi32(static_cast<int>(p[i + 1]));
    for (int g = 0; g < kGroups; ++g) {
      l[g] = _mm256_xor_si256(l[g], p0);
      r[g] = _mm256_xor_si256(r[g], _mm256_xor_si256(F(c, l[g]), p1));
    }
    for (int g = 0; g < kGroups; ++g) l[g] = _mm256_xor_si256(l[g], F(c, r[g]));
  }
  const __m256i p16 = _mm256_set1_epi32(static_cast<int>(p[16]));
  const __m256i p17 = _mm256_set1_epi32(static_cast<int>(p[17]));
  for (int g = 0; g < kGroups; ++g) {
    const __m256i left = _mm256_xor_si256(r[g], p17);
    const __m256i right = _mm256_xor_si256(l[g], p16);
    auto* at = reinterpret_cast<__m256i*>(data + 64 * g);
    _mm256_storeu_si256(
        at, SwapBytes(_mm256_permutevar8x32_epi32(
                _mm256_permute2x128_si256(left, right, 0x20), join)));
    _mm256_storeu_si256(
        at + 1, SwapBytes(_mm256_permutevar8x32_epi32(
                    _mm256_permute2x128_si256(left, right, 0x31), join)));
  }
}

constexpr size_t kStep = 8 * kGroups;

TOVIK_TARGET_AVX2 void CryptRuns(const BlowfishContext& c, const uint32_t* p,
                                 uint8_t* data, size_t runs) {
  for (; runs > 0; --runs, data += 8 * kStep) CryptGroups(c, p, data);
}

}  // namespace

void BlowfishCryptBlocksAvx2(const BlowfishContext& context, uint8_t* data,
                             size_t blocks, int32_t mode) {
  BlowfishCryptBlocksInRuns<kStep, CryptRuns>(context, data, blocks, mode);
}

}  // namespace tovik::internal
