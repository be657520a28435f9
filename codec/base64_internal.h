// base64_internal.h -- codec internals of Base64. Applications must not use
// this header; it exists for the codec itself and its tests.
#ifndef TOVIK_CODEC_BASE64_INTERNAL_H_
#define TOVIK_CODEC_BASE64_INTERNAL_H_

#include <array>
#include <cstddef>
#include <cstdint>

namespace tovik::internal {

// The pointer-and-length forms of Base64Encode and Base64Decode, one per
// codec path (see codec/dispatch.h for their contract). The portable pair is
// the reference; the others give the same results faster.
size_t Base64EncodePortable(const uint8_t* in, size_t n, char* out);
size_t Base64DecodePortable(const char* in, size_t m, uint8_t* out);

// Plain C++ for every target: two characters per table read when encoding;
// groups of plain digits decoded with one check when decoding.
size_t Base64EncodeWide(const uint8_t* in, size_t n, char* out);
size_t Base64DecodeWide(const char* in, size_t m, uint8_t* out);

// x86 (64-bit and 32-bit) only, for CPUs with AVX2: 24 bytes or 32 characters
// per step.
size_t Base64EncodeAvx2(const uint8_t* in, size_t n, char* out);
size_t Base64DecodeAvx2(const char* in, size_t m, uint8_t* out);

// WebAssembly SIMD128 builds only: 12 bytes or 16 characters per step.
size_t Base64EncodeSimd128(const uint8_t* in, size_t n, char* out);
size_t Base64DecodeSimd128(const char* in, size_t m, uint8_t* out);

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

}  // namespace tovik::internal

#endif  // TOVIK_CODEC_BASE64_INTERNAL_H_
