// base64_avx2.cc -- Base64 with AVX2: 24 bytes to 32 characters per step when
// encoding, 32 characters of plain digits to 24 bytes when decoding.

#include <immintrin.h>

#include "codec/base64_internal.h"

namespace tovik::internal {
namespace {

// Spreads each 3 bytes into four 6-bit values, one per byte: the byte
// shuffle places the 3 bytes of a group as b1 b0 b2 b1 (little-endian 16-bit
// halves), then one multiply per half moves each value into its own byte.
TOVIK_TARGET_AVX2 inline __m256i SplitGroups(__m256i in) {
  const __m256i order =
      _mm256_setr_epi8(1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10, 1, 0,
                       2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10);
  const __m256i v = _mm256_shuffle_epi8(in, order);
  const __m256i high =
      _mm256_mulhi_epu16(_mm256_and_si256(v, _mm256_set1_epi32(0x0fc0fc00)),
                         _mm256_set1_epi32(0x04000040));
  const __m256i low =
      _mm256_mullo_epi16(_mm256_and_si256(v, _mm256_set1_epi32(0x003f03f0)),
                         _mm256_set1_epi32(0x01000010));
  return _mm256_or_si256(high, low);
}

// Turns 6-bit values into digits by adding an offset that depends on the
// range the value falls in: A-Z, a-z, 0-9, "+" or "/".
TOVIK_TARGET_AVX2 inline __m256i ToDigits(__m256i values) {
  const __m256i offsets = _mm256_setr_epi8(
      'a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
      '0' - 52, '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0,
      'a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
      '0' - 52, '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0);
  // 0..51 -> 0, 52..63 -> 1..12; then 0..25 -> 13.
  __m256i range = _mm256_subs_epu8(values, _mm256_set1_epi8(51));
  const __m256i upper = _mm256_cmpgt_epi8(_mm256_set1_epi8(26), values);
  range = _mm256_or_si256(range, _mm256_and_si256(upper, _mm256_set1_epi8(13)));
  return _mm256_add_epi8(values, _mm256_shuffle_epi8(offsets, range));
}

// Returns the 6-bit values of 32 characters and sets |plain| to whether all
// of them are digits. Each character is classified by its two nibbles: a bit
// set in both tables marks a character outside the alphabet, "=" included,
// and every byte from 128 up.
TOVIK_TARGET_AVX2 inline __m256i FromDigits(__m256i in, bool& plain) {
  const __m256i by_low = _mm256_setr_epi8(
      0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13, 0x1a,
      0x1b, 0x1b, 0x1b, 0x1a, 0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,
      0x11, 0x11, 0x13, 0x1a, 0x1b, 0x1b, 0x1b, 0x1a);
  const __m256i by_high = _mm256_setr_epi8(
      0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10, 0x10,
      0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08,
      0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10);
  // Offset from character to value, by high nibble; "/" shares its nibble
  // with "+" and takes the entry before it.
  const __m256i offsets = _mm256_setr_epi8(
      0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 19, 4,
      -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
  const __m256i nibble = _mm256_set1_epi8(0x0f);
  const __m256i high = _mm256_and_si256(_mm256_srli_epi32(in, 4), nibble);
  const __m256i low = _mm256_and_si256(in, nibble);
  plain = _mm256_testz_si256(_mm256_shuffle_epi8(by_low, low),
                             _mm256_shuffle_epi8(by_high, high));
  const __m256i slash = _mm256_cmpeq_epi8(in, _mm256_set1_epi8('/'));
  return _mm256_add_epi8(
      in, _mm256_shuffle_epi8(offsets, _mm256_add_epi8(slash, high)));
}

// Packs four 6-bit values per 32-bit word into 3 bytes, 24 bytes in all, at
// the low end of the result.
TOVIK_TARGET_AVX2 inline __m256i JoinGroups(__m256i values) {
  const __m256i pairs =
      _mm256_maddubs_epi16(values, _mm256_set1_epi32(0x01400140));
  const __m256i words = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00011000));
  const __m256i order =
      _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1,
                       2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
  return _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(words, order),
                                     _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7));
}

// Decodes 32 characters of plain digits to 24 bytes, storing 32.
TOVIK_TARGET_AVX2 inline bool DecodeStep(const char* in, uint8_t* out) {
  bool plain;
  const __m256i values = FromDigits(
      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in)), plain);
  if (!plain) return false;
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), JoinGroups(values));
  return true;
}

}  // namespace

TOVIK_TARGET_AVX2 size_t Base64EncodeAvx2(const uint8_t* in, size_t n,
                                          char* out) {
  size_t i = 0, o = 0;
  // Each step reads 16 bytes at i and at i + 12 (12 of each used).
  for (; n - i >= 28; i += 24, o += 32) {
    const __m256i bytes = _mm256_inserti128_si256(
        _mm256_castsi128_si256(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 12)), 1);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + o),
                        ToDigits(SplitGroups(bytes)));
  }
  return o + Base64EncodeWide(in + i, n - i, out + o);
}

// Flattened: the shared loop is not compiled for AVX2 itself, so the step it
// calls would stay a call per 32 characters; inlined whole here, it runs as
// AVX2 code with the step in line.
[[gnu::flatten]] TOVIK_TARGET_AVX2 size_t Base64DecodeAvx2(const char* in,
                                                           size_t m,
                                                           uint8_t* out) {
  return Base64DecodeInSteps<32, 32, DecodeStep>(in, m, out);
}

}  // namespace tovik::internal
