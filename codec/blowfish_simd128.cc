// blowfish_simd128.cc -- Blowfish ECB with WebAssembly SIMD128: the halves
// of 4 blocks per vector, several vectors in flight. SIMD128 has no gather,
// so each S-box read is a scalar load into its lane; the vectors carry the
// rest of the round (index arithmetic, additions, exclusive ors) and the
// byte order of the blocks.

#include <wasm_simd128.h>

#include "codec/blowfish_internal.h"

namespace tovik::internal {
namespace {

// Vectors of 4 blocks kept in flight: the loads of independent groups
// overlap. Measured in V8 (Node and Chromium), 5 to 8 groups are alike and
// 10 to 20 % faster than 3 or 4, although 8 no longer fit in the registers.
constexpr int kGroups = 8;

inline const uint32_t* Entry(uint32_t address) {
  return reinterpret_cast<const uint32_t*>(static_cast<uintptr_t>(address));
}

// Reads box[index] for the 4 indexes, which arrive as byte addresses of the
// entries (the box's address plus 4 * index). Moving a lane to a general
// register is the dear step, so the addresses come out two at a time as
// 64-bit lanes and a shift splits each pair: about 15 % faster in V8 than
// four 32-bit extracts.
inline v128_t Lookup(v128_t address) {
  const uint64_t a01 =
      static_cast<uint64_t>(wasm_i64x2_extract_lane(address, 0));
  const uint64_t a23 =
      static_cast<uint64_t>(wasm_i64x2_extract_lane(address, 1));
  v128_t v = wasm_v128_load32_zero(Entry(static_cast<uint32_t>(a01)));
  v = wasm_v128_load32_lane(Entry(static_cast<uint32_t>(a01 >> 32)), v, 1);
  v = wasm_v128_load32_lane(Entry(static_cast<uint32_t>(a23)), v, 2);
  v = wasm_v128_load32_lane(Entry(static_cast<uint32_t>(a23 >> 32)), v, 3);
  return v;
}

struct Boxes {
  v128_t base[4];  // each box's address, in every lane
};

inline v128_t F(const Boxes& b, v128_t x) {
  const v128_t byte4 = wasm_i32x4_splat(0xff << 2);
  const v128_t s0 = Lookup(
      wasm_i32x4_add(b.base[0], wasm_i32x4_shl(wasm_u32x4_shr(x, 24), 2)));
  const v128_t s1 = Lookup(
      wasm_i32x4_add(b.base[1], wasm_v128_and(wasm_u32x4_shr(x, 14), byte4)));
  const v128_t s2 = Lookup(
      wasm_i32x4_add(b.base[2], wasm_v128_and(wasm_u32x4_shr(x, 6), byte4)));
  const v128_t s3 = Lookup(
      wasm_i32x4_add(b.base[3], wasm_v128_and(wasm_i32x4_shl(x, 2), byte4)));
  return wasm_i32x4_add(wasm_v128_xor(wasm_i32x4_add(s0, s1), s2), s3);
}

// Two vectors of two blocks each, L R L R in memory order with big-endian
// halves, become the four left halves and the four right halves; Join is
// the inverse.
inline void Split(v128_t a, v128_t b, v128_t& l, v128_t& r) {
  const v128_t swap =
      wasm_i8x16_const(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
  a = wasm_i8x16_swizzle(a, swap);
  b = wasm_i8x16_swizzle(b, swap);
  l = wasm_i32x4_shuffle(a, b, 0, 2, 4, 6);
  r = wasm_i32x4_shuffle(a, b, 1, 3, 5, 7);
}

inline void Join(v128_t l, v128_t r, v128_t& a, v128_t& b) {
  const v128_t swap =
      wasm_i8x16_const(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
  a = wasm_i8x16_swizzle(wasm_i32x4_shuffle(l, r, 0, 4, 1, 5), swap);
  b = wasm_i8x16_swizzle(wasm_i32x4_shuffle(l, r, 2, 6, 3, 7), swap);
}

void CryptGroups(const Boxes& boxes, const uint32_t* p, uint8_t* data) {
  v128_t l[kGroups], r[kGroups];
  for (int g = 0; g < kGroups; ++g)
    Split(wasm_v128_load(data + 32 * g), wasm_v128_load(data + 32 * g + 16),
          l[g], r[g]);
  for (int i = 0; i < 16; i += 2) {
    const v128_t p0 = wasm_i32x4_splat(static_cast<int32_t>(p[i]));
    const v128_t p1 = wasm_i32x4_splat(static_cast<int32_t>(p[i + 1]));
    for (int g = 0; g < kGroups; ++g) {
      l[g] = wasm_v128_xor(l[g], p0);
      r[g] = wasm_v128_xor(r[g], wasm_v128_xor(F(boxes, l[g]), p1));
    }
    for (int g = 0; g < kGroups; ++g)
      l[g] = wasm_v128_xor(l[g], F(boxes, r[g]));
  }
  const v128_t p16 = wasm_i32x4_splat(static_cast<int32_t>(p[16]));
  const v128_t p17 = wasm_i32x4_splat(static_cast<int32_t>(p[17]));
  for (int g = 0; g < kGroups; ++g) {
    v128_t a, b;
    Join(wasm_v128_xor(r[g], p17), wasm_v128_xor(l[g], p16), a, b);
    wasm_v128_store(data + 32 * g, a);
    wasm_v128_store(data + 32 * g + 16, b);
  }
}

constexpr size_t kStep = 4 * kGroups;

void CryptRuns(const BlowfishContext& context, const uint32_t* p, uint8_t* data,
               size_t runs) {
  Boxes boxes;
  for (int k = 0; k < 4; ++k) {
    boxes.base[k] = wasm_i32x4_splat(
        static_cast<int32_t>(reinterpret_cast<uintptr_t>(context.S[k])));
  }
  for (; runs > 0; --runs, data += 8 * kStep) CryptGroups(boxes, p, data);
}

}  // namespace

void BlowfishCryptBlocksSimd128(const BlowfishContext& context, uint8_t* data,
                                size_t blocks, int32_t mode) {
  BlowfishCryptBlocksInRuns<kStep, CryptRuns>(context, data, blocks, mode);
}

}  // namespace tovik::internal
