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

// Base64DecodeWords[k][c] is the value of character c placed where the k-th
// character of a group goes in the group's 24 bits, or kBase64Stray.
extern const std::array<std::array<uint32_t, 256>, 4> Base64DecodeWords;

// Base64DecodeGroup decodes the four characters at |group| to |out| by the
// exact lenient rules, advances |out| past the bytes written, and returns true
// when the group ends decoding (its fourth character is "=").
bool Base64DecodeGroup(const char* group, uint8_t*& out);

// Base64DecodeGroupFast is Base64DecodeGroup with a fast path for a group of
// four digits.
inline bool Base64DecodeGroupFast(const char* g, uint8_t*& out) {
  const uint32_t v = Base64DecodeWords[0][static_cast<uint8_t>(g[0])] |
                     Base64DecodeWords[1][static_cast<uint8_t>(g[1])] |
                     Base64DecodeWords[2][static_cast<uint8_t>(g[2])] |
                     Base64DecodeWords[3][static_cast<uint8_t>(g[3])];
  if (v & kBase64Stray) return Base64DecodeGroup(g, out);
  out[0] = static_cast<uint8_t>(v >> 16);
  out[1] = static_cast<uint8_t>(v >> 8);
  out[2] = static_cast<uint8_t>(v);
  out += 3;
  return false;
}

// Base64EncodeInto and Base64DecodeInto run the active path's encoder and
// decoder on raw buffers, for codec operations that write into a string of
// their own at an offset; room and results as in dispatch.h's CodecPath.
size_t Base64EncodeInto(const uint8_t* in, size_t n, char* out);
size_t Base64DecodeInto(const char* in, size_t m, uint8_t* out);

}  // namespace tovik::internal

#endif  // TOVIK_CODEC_BASE64_INTERNAL_H_
