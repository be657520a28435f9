// blowfish.cc -- Blowfish key schedule, block operations and the shared
// keyed context.

#include <tovik/blowfish.h>
#include <tovik/status.h>

#include <atomic>
#include <cstdint>
#include <cstring>

#include "codec/blowfish_internal.h"
#include "codec/cipher_key.h"
#include "codec/dispatch.h"

namespace tovik {

namespace internal {

BlowfishContext SharedBlowfishContext;
std::atomic<bool> SharedBlowfishReady = false;
static_assert(std::atomic<bool>::is_always_lock_free,
              "the keyed flag is read on every call and must take no lock");

}  // namespace internal

namespace {

using internal::SharedBlowfishContext;
using internal::SharedBlowfishReady;

inline uint32_t F(const BlowfishContext& c, uint32_t x) {
  return ((c.S[0][x >> 24] + c.S[1][(x >> 16) & 0xff]) ^
          c.S[2][(x >> 8) & 0xff]) +
         c.S[3][x & 0xff];
}

inline uint32_t LoadBigEndian(const uint8_t* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 |
         uint32_t{p[3]};
}

inline void StoreBigEndian(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

void KeySharedContext() {
  // Built here, on the stack, and wiped once the schedule has consumed it:
  // only the keyed context outlives this call.
  uint8_t key[8] = {TOVIK_CIPHER_KEY_BYTES};
  BlowfishSetKey(SharedBlowfishContext, key, sizeof key);
  internal::SecureWipe(key, sizeof key);
  // Release: a thread that sees the flag set also sees the whole context.
  SharedBlowfishReady.store(true, std::memory_order_release);
}

// Two threads making their first call at once must not both run the schedule
// into the one context: the guarded static runs it exactly once and holds
// every other caller until it has finished. Afterwards the flag alone is read.
void KeySharedContextOnce() {
  [[maybe_unused]] static const bool keyed = (KeySharedContext(), true);
}

}  // namespace

void BlowfishEncryptBlock(const BlowfishContext& c, uint32_t& left,
                          uint32_t& right) {
  uint32_t l = left, r = right;
  for (int i = 0; i < 16; i += 2) {
    l ^= c.P[i];
    r ^= F(c, l);
    r ^= c.P[i + 1];
    l ^= F(c, r);
  }
  left = r ^ c.P[17];
  right = l ^ c.P[16];
}

void BlowfishDecryptBlock(const BlowfishContext& c, uint32_t& left,
                          uint32_t& right) {
  uint32_t l = left, r = right;
  for (int i = 17; i > 1; i -= 2) {
    l ^= c.P[i];
    r ^= F(c, l);
    r ^= c.P[i - 1];
    l ^= F(c, r);
  }
  left = r ^ c.P[0];
  right = l ^ c.P[1];
}

void BlowfishSetKey(BlowfishContext& c, const uint8_t* key, int32_t keyLength) {
  std::memcpy(c.S, internal::kBlowfishInitialS, sizeof c.S);
  int32_t j = 0;
  for (int i = 0; i < 18; ++i) {
    uint32_t w = 0;
    for (int k = 0; k < 4; ++k) {
      w = (w << 8) | key[j];
      if (++j >= keyLength) j = 0;
    }
    c.P[i] = internal::kBlowfishInitialP[i] ^ w;
  }
  uint32_t l = 0, r = 0;
  for (int i = 0; i < 18; i += 2) {
    BlowfishEncryptBlock(c, l, r);
    c.P[i] = l;
    c.P[i + 1] = r;
  }
  for (auto& box : c.S) {
    for (int e = 0; e < 256; e += 2) {
      BlowfishEncryptBlock(c, l, r);
      box[e] = l;
      box[e + 1] = r;
    }
  }
}

namespace internal {

void SecureWipe(void* p, size_t size) {
  // Through a volatile pointer, so that the compiler keeps every store.
  volatile auto* v = static_cast<volatile uint8_t*>(p);
  while (size--) *v++ = 0;
}

const BlowfishContext& SharedContext() {
  if (!SharedBlowfishReady.load(std::memory_order_acquire))
    KeySharedContextOnce();
  return SharedBlowfishContext;
}

size_t BlowfishCryptBytes(const BlowfishContext& context, uint8_t* data,
                          size_t n, int32_t mode) {
  const size_t rounded = (n + 7) & ~size_t{7};
  if (rounded != n) std::memset(data + n, 0, rounded - n);
  ActiveCodecPath().blowfish(context, data, rounded / 8, mode);
  return rounded;
}

void BlowfishCryptString(const BlowfishContext& context, const std::string& in,
                         std::string& out, int32_t mode) {
  const size_t n = in.size();
  // Sized once; the bytes past n are zeroed by BlowfishCryptBytes.
  out.resize((n + 7) & ~size_t{7});
  if (&in != &out && n != 0) std::memcpy(out.data(), in.data(), n);
  BlowfishCryptBytes(context, reinterpret_cast<uint8_t*>(out.data()), n, mode);
}

void BlowfishCryptBlocksPortable(const BlowfishContext& context, uint8_t* data,
                                 size_t blocks, int32_t mode) {
  if (mode != kBlowfishEncipher && mode != kBlowfishDecipher) return;
  for (size_t b = 0; b < blocks; ++b, data += 8) {
    uint32_t l = LoadBigEndian(data), r = LoadBigEndian(data + 4);
    if (mode == kBlowfishEncipher)
      BlowfishEncryptBlock(context, l, r);
    else
      BlowfishDecryptBlock(context, l, r);
    StoreBigEndian(data, l);
    StoreBigEndian(data + 4, r);
  }
}

namespace {

// Runs kLanes blocks through the rounds side by side: their table reads are
// independent, so the processor overlaps them instead of waiting on each
// block's chain of dependent loads. |p| is the P-array in the order the
// rounds use it, which serves both directions (see RoundKeys).
template <int kLanes>
inline void CryptLanes(const BlowfishContext& c, const uint32_t* p,
                       uint8_t* data) {
  uint32_t l[kLanes], r[kLanes];
  for (int k = 0; k < kLanes; ++k) {
    l[k] = LoadBigEndian(data + 8 * k);
    r[k] = LoadBigEndian(data + 8 * k + 4);
  }
  for (int i = 0; i < 16; i += 2) {
    for (int k = 0; k < kLanes; ++k) {
      l[k] ^= p[i];
      r[k] ^= F(c, l[k]) ^ p[i + 1];
    }
    for (int k = 0; k < kLanes; ++k) l[k] ^= F(c, r[k]);
  }
  for (int k = 0; k < kLanes; ++k) {
    StoreBigEndian(data + 8 * k, r[k] ^ p[17]);
    StoreBigEndian(data + 8 * k + 4, l[k] ^ p[16]);
  }
}

}  // namespace

void RoundKeys(const BlowfishContext& context, int32_t mode, uint32_t p[18]) {
  for (int i = 0; i < 18; ++i)
    p[i] = context.P[mode == kBlowfishEncipher ? i : 17 - i];
}

void BlowfishCryptBlocksWide(const BlowfishContext& context, uint8_t* data,
                             size_t blocks, int32_t mode) {
  if (mode != kBlowfishEncipher && mode != kBlowfishDecipher) return;
  uint32_t p[18];
  RoundKeys(context, mode, p);
  for (; blocks >= kWideLanes; blocks -= kWideLanes) {
    CryptLanes<kWideLanes>(context, p, data);
    data += 8 * kWideLanes;
  }
  for (; blocks > 0; --blocks, data += 8) CryptLanes<1>(context, p, data);
}

}  // namespace internal

void BlowfishCryptBuffer(uint8_t* buffer, int32_t* length, int32_t mode) {
  // Keyed first, whatever the arguments.
  const BlowfishContext& context = internal::SharedContext();
  const int32_t n = *length;
  // A length whose rounded value has no int32_t form is refused untouched
  // rather than wrapped into a write far outside the buffer.
  if (n < 0 || n > INT32_MAX - 7) return;
  *length = static_cast<int32_t>(internal::BlowfishCryptBytes(
      context, buffer, static_cast<size_t>(n), mode));
}

int BlowfishEncryptString(const std::string& in, std::string& out) {
  internal::BlowfishCryptString(internal::SharedContext(), in, out,
                                kBlowfishEncipher);
  return kStatusOk;
}

int BlowfishDecryptString(const std::string& in, std::string& out) {
  internal::BlowfishCryptString(internal::SharedContext(), in, out,
                                kBlowfishDecipher);
  return kStatusOk;
}

void BlowfishKeyPair(const uint8_t* key, int32_t keyLength, int32_t& first,
                     int32_t& second) {
  BlowfishContext context;
  BlowfishSetKey(context, key, keyLength);
  uint32_t l = 1, r = 2;
  BlowfishEncryptBlock(context, l, r);
  // Negated in unsigned arithmetic: -INT32_MIN would overflow, and wraps back
  // to INT32_MIN here, as it should.
  auto magnitude = [](uint32_t v) {
    return static_cast<int32_t>(static_cast<int32_t>(v) < 0 ? 0u - v : v);
  };
  first = magnitude(l);
  second = magnitude(r);
}

}  // namespace tovik
