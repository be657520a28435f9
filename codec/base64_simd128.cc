// base64_simd128.cc -- Base64 with WebAssembly SIMD128: 12 bytes to 16
// characters per step when encoding, 16 characters of plain digits to 12
// bytes when decoding.

#include <wasm_simd128.h>

#include "codec/base64_internal.h"

namespace tovik::internal {
namespace {

// Spreads each 3 bytes into four 6-bit values, one per byte. The swizzle
// puts a group's 24 bits in the low bytes of its 32-bit lane, most
// significant first in value order; shifts then move each 6-bit field to the
// byte it ends up in.
inline v128_t SplitGroups(v128_t in) {
  const v128_t order =
      wasm_i8x16_const(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
  const v128_t x = wasm_i8x16_swizzle(in, order);
  const v128_t six = wasm_i32x4_splat(0x3f);
  const v128_t a = wasm_v128_and(wasm_u32x4_shr(x, 18), six);
  const v128_t b =
      wasm_v128_and(wasm_u32x4_shr(x, 4), wasm_i32x4_splat(0x3f << 8));
  const v128_t c =
      wasm_v128_and(wasm_i32x4_shl(x, 10), wasm_i32x4_splat(0x3f << 16));
  const v128_t d =
      wasm_v128_and(wasm_i32x4_shl(x, 24), wasm_i32x4_splat(0x3f << 24));
  return wasm_v128_or(wasm_v128_or(a, b), wasm_v128_or(c, d));
}

// Turns 6-bit values into digits by adding an offset that depends on the
// range the value falls in: A-Z, a-z, 0-9, "+" or "/".
inline v128_t ToDigits(v128_t values) {
  const v128_t offsets = wasm_i8x16_const(
      'a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
      '0' - 52, '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0);
  // 0..51 -> 0, 52..63 -> 1..12; then 0..25 -> 13.
  v128_t range = wasm_u8x16_sub_sat(values, wasm_u8x16_splat(51));
  const v128_t upper = wasm_i8x16_gt(wasm_i8x16_splat(26), values);
  range = wasm_v128_or(range, wasm_v128_and(upper, wasm_i8x16_splat(13)));
  return wasm_i8x16_add(values, wasm_i8x16_swizzle(offsets, range));
}

// Returns the 6-bit values of 16 characters and sets |plain| to whether all
// of them are digits. Each character is classified by its two nibbles: a bit
// set in both tables marks a character outside the alphabet, "=" included,
// and every byte from 128 up.
inline v128_t FromDigits(v128_t in, bool& plain) {
  const v128_t by_low =
      wasm_i8x16_const(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,
                       0x11, 0x13, 0x1a, 0x1b, 0x1b, 0x1b, 0x1a);
  const v128_t by_high =
      wasm_i8x16_const(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10,
                       0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10);
  // Offset from character to value, by high nibble; "/" shares its nibble
  // with "+" and takes the entry before it.
  const v128_t offsets = wasm_i8x16_const(0, 16, 19, 4, -65, -65, -71, -71, 0,
                                          0, 0, 0, 0, 0, 0, 0);
  const v128_t high = wasm_u8x16_shr(in, 4);
  const v128_t low = wasm_v128_and(in, wasm_i8x16_splat(0x0f));
  plain = !wasm_v128_any_true(wasm_v128_and(wasm_i8x16_swizzle(by_low, low),
                                            wasm_i8x16_swizzle(by_high, high)));
  const v128_t slash = wasm_i8x16_eq(in, wasm_i8x16_splat('/'));
  return wasm_i8x16_add(
      in, wasm_i8x16_swizzle(offsets, wasm_i8x16_add(slash, high)));
}

// Packs four 6-bit values per 32-bit lane into 3 bytes, 12 bytes in all, at
// the low end of the result (the rest is zero).
inline v128_t JoinGroups(v128_t values) {
  // Within each 16-bit half: first value << 6 | second value.
  const v128_t pairs = wasm_v128_or(
      wasm_i16x8_shl(wasm_v128_and(values, wasm_i16x8_splat(0x3f)), 6),
      wasm_u16x8_shr(values, 8));
  // Within each 32-bit lane: first pair << 12 | second pair.
  const v128_t words =
      wasm_i32x4_dot_i16x8(pairs, wasm_i32x4_splat(0x00011000));
  const v128_t order =
      wasm_i8x16_const(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
  return wasm_i8x16_swizzle(words, order);
}

// Decodes 16 characters of plain digits to 12 bytes, storing 16.
inline bool DecodeStep(const char* in, uint8_t* out) {
  bool plain;
  const v128_t values = FromDigits(wasm_v128_load(in), plain);
  if (!plain) return false;
  wasm_v128_store(out, JoinGroups(values));
  return true;
}

}  // namespace

size_t Base64EncodeSimd128(const uint8_t* in, size_t n, char* out) {
  size_t i = 0, o = 0;
  // Each step reads 16 bytes at i (12 of them used).
  for (; n - i >= 16; i += 12, o += 16)
    wasm_v128_store(out + o, ToDigits(SplitGroups(wasm_v128_load(in + i))));
  return o + Base64EncodeWide(in + i, n - i, out + o);
}

size_t Base64DecodeSimd128(const char* in, size_t m, uint8_t* out) {
  return Base64DecodeInSteps<16, 16, DecodeStep>(in, m, out);
}

}  // namespace tovik::internal
