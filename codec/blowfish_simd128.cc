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

// The round function over the four S-boxes of any context:
// ((S0[a] + S1[b]) ^ S2[c]) + S3[d] for the bytes a b c d of the input.
struct FourBoxes {
  explicit FourBoxes(const BlowfishContext& context) {
    for (int k = 0; k < 4; ++k) base[k] = Splat(context.S[k]);
  }
  static v128_t Splat(const uint32_t* table) {
    return wasm_i32x4_splat(
        static_cast<int32_t>(reinterpret_cast<uintptr_t>(table)));
  }
  // The round's last two steps: (s01 ^ S2[c]) + S3[d].
  v128_t Finish(v128_t s01, v128_t x) const {
    const v128_t byte4 = wasm_i32x4_splat(0xff << 2);
    const v128_t s2 = Lookup(
        wasm_i32x4_add(base[2], wasm_v128_and(wasm_u32x4_shr(x, 6), byte4)));
    const v128_t s3 = Lookup(
        wasm_i32x4_add(base[3], wasm_v128_and(wasm_i32x4_shl(x, 2), byte4)));
    return wasm_i32x4_add(wasm_v128_xor(s01, s2), s3);
  }
  v128_t operator()(v128_t x) const {
    const v128_t s0 = Lookup(
        wasm_i32x4_add(base[0], wasm_i32x4_shl(wasm_u32x4_shr(x, 24), 2)));
    const v128_t s1 = Lookup(wasm_i32x4_add(
        base[1],
        wasm_v128_and(wasm_u32x4_shr(x, 14), wasm_i32x4_splat(0xff << 2))));
    return Finish(wasm_i32x4_add(s0, s1), x);
  }
  v128_t base[4];  // each box's address, in every lane
};

// The shared context is keyed once and never again, so the sums
// S0[a] + S1[b] of its first two boxes can be tabled once, by the top two
// bytes of the round's input: the round then reads three tables instead of
// four. The reads are the dear step here (a lane out and a lane in each),
// and the table (256 KiB) is read from the second-level cache at no loss:
// about 25 % faster in V8 than the four boxes.
struct PairSumTable {
  PairSumTable() {
    const auto& s = SharedBlowfishContext.S;
    for (int a = 0; a < 256; ++a) {
      for (int b = 0; b < 256; ++b) sum[a << 8 | b] = s[0][a] + s[1][b];
    }
  }
  uint32_t sum[1 << 16];
};

struct PairSums {
  PairSums() : boxes(SharedBlowfishContext) {
    static const PairSumTable table;
    sums = FourBoxes::Splat(table.sum);
  }
  v128_t operator()(v128_t x) const {
    const v128_t s01 =
        Lookup(wasm_i32x4_add(sums, wasm_i32x4_shl(wasm_u32x4_shr(x, 16), 2)));
    return boxes.Finish(s01, x);
  }
  FourBoxes boxes;
  v128_t sums;
};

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

template <typename Round>
void CryptGroups(const Round& f, const uint32_t* p, uint8_t* data) {
  v128_t l[kGroups], r[kGroups];
  for (int g = 0; g < kGroups; ++g)
    Split(wasm_v128_load(data + 32 * g), wasm_v128_load(data + 32 * g + 16),
          l[g], r[g]);
  for (int i = 0; i < 16; i += 2) {
    const v128_t p0 = wasm_i32x4_splat(static_cast<int32_t>(p[i]));
    const v128_t p1 = wasm_i32x4_splat(static_cast<int32_t>(p[i + 1]));
    for (int g = 0; g < kGroups; ++g) {
      l[g] = wasm_v128_xor(l[g], p0);
      r[g] = wasm_v128_xor(r[g], wasm_v128_xor(f(l[g]), p1));
    }
    for (int g = 0; g < kGroups; ++g) l[g] = wasm_v128_xor(l[g], f(r[g]));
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

template <typename Round>
void CryptRunsWith(const Round& f, const uint32_t* p, uint8_t* data,
                   size_t runs) {
  for (; runs > 0; --runs, data += 8 * kStep) CryptGroups(f, p, data);
}

void CryptRuns(const BlowfishContext& context, const uint32_t* p, uint8_t* data,
               size_t runs) {
  if (&context == &SharedBlowfishContext)
    CryptRunsWith(PairSums(), p, data, runs);
  else
    CryptRunsWith(FourBoxes(context), p, data, runs);
}

}  // namespace

void BlowfishCryptBlocksSimd128(const BlowfishContext& context, uint8_t* data,
                                size_t blocks, int32_t mode) {
  BlowfishCryptBlocksInRuns<kStep, CryptRuns>(context, data, blocks, mode);
}

}  // namespace tovik::internal
