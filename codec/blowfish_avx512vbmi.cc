// blowfish_avx512vbmi.cc -- Blowfish ECB with AVX-512 VBMI, byte-sliced: 64
// blocks at a time, each vector holding one byte position of all 64, so that an
// S-box read is a pair of 128-byte table permutes per byte instead of a
// gather.

// GCC 12's AVX-512 intrinsics start from deliberately undefined vectors, and
// its uninitialised-use check reports them once they are inlined here.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <immintrin.h>

#include <array>

#include "codec/blowfish_internal.h"

namespace tovik::internal {
namespace {

constexpr size_t kStep = 64;

// Byte indexes for the permutes below, built at compile time.
struct Indexes {
  // Within 64 bytes of eight blocks, byte b of block k moves to 8 * b + k and
  // back (the move is its own inverse).
  alignas(64) uint8_t transpose[64];
  // Byte q of 32 consecutive 32-bit words, out of two vectors.
  alignas(64) uint8_t word_byte[4][64];
};
constexpr Indexes kIndexes = [] {
  Indexes x{};
  for (int o = 0; o < 64; ++o) {
    x.transpose[o] = static_cast<uint8_t>((o % 8) * 8 + o / 8);
    for (int q = 0; q < 4; ++q)
      x.word_byte[q][o] = static_cast<uint8_t>(4 * (o % 32) + q);
  }
  return x;
}();

// The S-boxes split by byte: box k, byte q (0 is the least significant),
// entries 64e to 64e + 63.
struct BytePlanes {
  __m512i box[4][4][4];
};

TOVIK_TARGET_AVX512VBMI inline __m512i Load(const uint8_t* p) {
  return _mm512_loadu_si512(p);
}

TOVIK_TARGET_AVX512VBMI void SplitBoxes(const BlowfishContext& c,
                                        BytePlanes& planes) {
  for (int k = 0; k < 4; ++k) {
    for (int e = 0; e < 4; ++e) {
      const uint32_t* words = c.S[k] + 64 * e;
      const __m512i w0 = _mm512_loadu_si512(words);
      const __m512i w1 = _mm512_loadu_si512(words + 16);
      const __m512i w2 = _mm512_loadu_si512(words + 32);
      const __m512i w3 = _mm512_loadu_si512(words + 48);
      for (int q = 0; q < 4; ++q) {
        const __m512i index = Load(kIndexes.word_byte[q]);
        planes.box[k][q][e] = _mm512_mask_blend_epi8(
            0xffffffff00000000ull, _mm512_permutex2var_epi8(w0, index, w1),
            _mm512_permutex2var_epi8(w2, index, w3));
      }
    }
  }
}

// Looks up box[index] for 64 indexes: bit 7 of each index picks the half of
// the table, the permutes use the other seven.
TOVIK_TARGET_AVX512VBMI inline void Lookup(const __m512i (&box)[4][4],
                                           __m512i index, __m512i out[4]) {
  const __mmask64 high = _mm512_movepi8_mask(index);
  for (int q = 0; q < 4; ++q) {
    const __m512i low = _mm512_permutex2var_epi8(box[q][0], index, box[q][1]);
    const __m512i upper = _mm512_permutex2var_epi8(box[q][2], index, box[q][3]);
    out[q] = _mm512_mask_blend_epi8(high, low, upper);
  }
}

// 32-bit addition on byte slices, the carry passed from byte to byte in a
// mask: out of a + b when the sum is below a, out of the added carry when it
// wraps the sum to 0.
TOVIK_TARGET_AVX512VBMI inline void Add(const __m512i a[4], const __m512i b[4],
                                        __m512i sum[4]) {
  const __m512i one = _mm512_set1_epi8(1);
  const __m512i zero = _mm512_setzero_si512();
  __m512i t = _mm512_add_epi8(a[0], b[0]);
  __mmask64 carry = _mm512_cmplt_epu8_mask(t, a[0]);
  sum[0] = t;
  for (int q = 1; q < 4; ++q) {
    t = _mm512_add_epi8(a[q], b[q]);
    __mmask64 next = 0;
    if (q < 3) next = _mm512_cmplt_epu8_mask(t, a[q]);
    t = _mm512_mask_add_epi8(t, carry, t, one);
    // Combined in mask registers: in 32-bit builds a 64-bit mask has no
    // general register to pass through, and "|" goes by way of memory.
    if (q < 3)
      next = _kor_mask64(next, _mm512_mask_cmpeq_epi8_mask(carry, t, zero));
    carry = next;
    sum[q] = t;
  }
}

TOVIK_TARGET_AVX512VBMI inline void F(const BytePlanes& p, const __m512i x[4],
                                      __m512i f[4]) {
  __m512i a[4], b[4];
  Lookup(p.box[0], x[3], a);
  Lookup(p.box[1], x[2], b);
  Add(a, b, a);
  Lookup(p.box[2], x[1], b);
  for (int q = 0; q < 4; ++q) a[q] = _mm512_xor_si512(a[q], b[q]);
  Lookup(p.box[3], x[0], b);
  Add(a, b, f);
}

// Transposes 8 x 8 64-bit words across |v|: word w of v[j] trades places with
// word j of v[w]. Three rounds of pairwise exchanges, at distances 1, 2, 4.
TOVIK_TARGET_AVX512VBMI inline void TransposeWords(__m512i v[8]) {
  const __m512i pick[3][2] = {
      {_mm512_setr_epi64(0, 8, 2, 10, 4, 12, 6, 14),
       _mm512_setr_epi64(1, 9, 3, 11, 5, 13, 7, 15)},
      {_mm512_setr_epi64(0, 1, 8, 9, 4, 5, 12, 13),
       _mm512_setr_epi64(2, 3, 10, 11, 6, 7, 14, 15)},
      {_mm512_setr_epi64(0, 1, 2, 3, 8, 9, 10, 11),
       _mm512_setr_epi64(4, 5, 6, 7, 12, 13, 14, 15)},
  };
  for (int s = 0; s < 3; ++s) {
    const int d = 1 << s;
    for (int i = 0; i < 8; ++i) {
      if (i & d) continue;
      const __m512i a = v[i], b = v[i + d];
      v[i] = _mm512_permutex2var_epi64(a, pick[s][0], b);
      v[i + d] = _mm512_permutex2var_epi64(a, pick[s][1], b);
    }
  }
}

// Turns 64 blocks into byte slices and back: afterwards v[b] holds byte b of
// every block (byte 0 the most significant of the left half).
TOVIK_TARGET_AVX512VBMI inline void Slice(__m512i v[8]) {
  const __m512i transpose = Load(kIndexes.transpose);
  for (int j = 0; j < 8; ++j) v[j] = _mm512_permutexvar_epi8(transpose, v[j]);
  TransposeWords(v);
}

TOVIK_TARGET_AVX512VBMI inline void Unslice(__m512i v[8]) {
  const __m512i transpose = Load(kIndexes.transpose);
  TransposeWords(v);
  for (int j = 0; j < 8; ++j) v[j] = _mm512_permutexvar_epi8(transpose, v[j]);
}

TOVIK_TARGET_AVX512VBMI void CryptStep(const BytePlanes& planes,
                                       const __m512i (&keys)[18][4],
                                       uint8_t* data) {
  __m512i v[8];
  for (int j = 0; j < 8; ++j) v[j] = Load(data + 64 * j);
  Slice(v);
  // Byte q of a half, 0 the least significant.
  __m512i l[4], r[4], f[4];
  for (int q = 0; q < 4; ++q) {
    l[q] = v[3 - q];
    r[q] = v[7 - q];
  }
  for (int i = 0; i < 16; i += 2) {
    for (int q = 0; q < 4; ++q) l[q] = _mm512_xor_si512(l[q], keys[i][q]);
    F(planes, l, f);
    for (int q = 0; q < 4; ++q)
      r[q] = _mm512_ternarylogic_epi32(r[q], f[q], keys[i + 1][q], 0x96);
    F(planes, r, f);
    for (int q = 0; q < 4; ++q) l[q] = _mm512_xor_si512(l[q], f[q]);
  }
  for (int q = 0; q < 4; ++q) {
    v[3 - q] = _mm512_xor_si512(r[q], keys[17][q]);
    v[7 - q] = _mm512_xor_si512(l[q], keys[16][q]);
  }
  Unslice(v);
  for (int j = 0; j < 8; ++j) _mm512_storeu_si512(data + 64 * j, v[j]);
}

// Splitting the tables costs about as much as a few blocks; short runs go
// to the wide loop instead (BlowfishCryptBlocksInRuns calls this only for a
// whole step or more).
TOVIK_TARGET_AVX512VBMI void CryptRuns(const BlowfishContext& context,
                                       const uint32_t* p, uint8_t* data,
                                       size_t runs) {
  __m512i keys[18][4];
  for (int i = 0; i < 18; ++i) {
    for (int q = 0; q < 4; ++q)
      keys[i][q] = _mm512_set1_epi8(static_cast<char>(p[i] >> (8 * q)));
  }
  BytePlanes planes;
  SplitBoxes(context, planes);
  for (; runs > 0; --runs, data += 8 * kStep) CryptStep(planes, keys, data);
}

}  // namespace

void BlowfishCryptBlocksAvx512Vbmi(const BlowfishContext& context,
                                   uint8_t* data, size_t blocks, int32_t mode) {
  BlowfishCryptBlocksInRuns<kStep, CryptRuns>(context, data, blocks, mode);
}

}  // namespace tovik::internal
