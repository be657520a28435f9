// base64_internal.h -- codec internals of Base64. Applications must not use
// this header; it exists for the codec itself and its tests.
#ifndef TOVIK_CODEC_BASE64_INTERNAL_H_
#define TOVIK_CODEC_BASE64_INTERNAL_H_

#include <array>
#include <cstddef>
#include <cstdint>

#include "codec/paths.h"

namespace tovik::internal {

// kBase64Stray marks, in the word tables below, a character that is not one
// of the 64 digits ("=" and every other byte).
inline constexpr uint32_t kBase64Stray = uint32_t{1} << 24;

// kBase64DecodeWords[k][c] is the value of character c placed where the k-th
// character of a group goes in the group's 24 bits, or kBase64Stray.
extern const std::array<std::array<uint32_t, 256>, 4> kBase64DecodeWords;

// Base64DecodeGroup decodes the four characters at |group| to |out| by the
// exact lenient rules, advances |out| past the bytes written, and returns true
// when the group ends decoding (its fourth character is "=").
bool Base64DecodeGroup(const char* group, uint8_t*& out);

// Base64DecodeGroupFast is Base64DecodeGroup with a fast path for a group of
// four digits.
inline bool Base64DecodeGroupFast(const char* g, uint8_t*& out) {
  const uint32_t v = kBase64DecodeWords[0][static_cast<uint8_t>(g[0])] |
                     kBase64DecodeWords[1][static_cast<uint8_t>(g[1])] |
                     kBase64DecodeWords[2][static_cast<uint8_t>(g[2])] |
                     kBase64DecodeWords[3][static_cast<uint8_t>(g[3])];
  if (v & kBase64Stray) return Base64DecodeGroup(g, out);
  out[0] = static_cast<uint8_t>(v >> 16);
  out[1] = static_cast<uint8_t>(v >> 8);
  out[2] = static_cast<uint8_t>(v);
  out += 3;
  return false;
}

// Base64DecodeInSteps is the loop every vector Base64 decoder shares. It
// reads kChars characters per step and hands them to |decode_step|, which
// decodes them at once and returns true when all of them are digits, storing
// kStored bytes at |out| of which the first kChars / 4 * 3 are meant, and
// returns false, writing nothing, otherwise; such a step is decoded group by
// group by the exact rules, up to a group that ends decoding. What is left
// goes to the wide decoder. Room and result as in dispatch.h's CodecPath.
template <size_t kChars, size_t kStored,
          bool (*decode_step)(const char* in, uint8_t* out)>
inline size_t Base64DecodeInSteps(const char* in, size_t m, uint8_t* out) {
  static_assert(kChars % 4 == 0 && kStored >= kChars / 4 * 3);
  // A step runs only while the characters left promise room for all it
  // stores: 3 bytes of |out| for every 4 characters.
  constexpr size_t kMinLeft = kChars + (kStored - kChars / 4 * 3 + 2) / 3 * 4;
  uint8_t* const start = out;
  size_t i = 0;
  for (; m - i >= kMinLeft; i += kChars) {
    if (decode_step(in + i, out)) {
      out += kChars / 4 * 3;
      continue;
    }
    for (size_t g = 0; g < kChars; g += 4) {
      if (Base64DecodeGroupFast(in + i + g, out))
        return static_cast<size_t>(out - start);
    }
  }
  out += Base64DecodeWide(in + i, m - i, out);
  return static_cast<size_t>(out - start);
}

// Base64EncodeInto and Base64DecodeInto run the active path's encoder and
// decoder on raw buffers, for codec operations that write into a string of
// their own at an offset; room and results as in dispatch.h's CodecPath.
size_t Base64EncodeInto(const uint8_t* in, size_t n, char* out);
size_t Base64DecodeInto(const char* in, size_t m, uint8_t* out);

}  // namespace tovik::internal

#endif  // TOVIK_CODEC_BASE64_INTERNAL_H_
