// base64.cc -- Base64 encoding and lenient decoding.

#include <tovik/base64.h>
#include <tovik/status.h>

#include <array>

#include "codec/base64_internal.h"
#include "codec/dispatch.h"

namespace tovik {

// 65 characters plus the NUL; the entry after the 64 digits is "=", which the portable encoder
// uses for no digit index.
const char Base64Alphabet[66] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";

// clang-format off
const uint8_t Base64DecodeTable[128] = {
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
    255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,  62, 255, 255, 255,  63,
     52,  53,  54,  55,  56,  57,  58,  59,  60,  61, 255, 255, 255,  64, 255, 255,
    255,   0,   1,   2,   3,   4,   5,   6,   7,   8,   9,  10,  11,  12,  13,  14,
     15,  16,  17,  18,  19,  20,  21,  22,  23,  24,  25, 255, 255, 255, 255, 255,
    255,  26,  27,  28,  29,  30,  31,  32,  33,  34,  35,  36,  37,  38,  39,  40,
     41,  42,  43,  44,  45,  46,  47,  48,  49,  50,  51, 255, 255, 255, 255, 255,
};
// clang-format on

namespace internal {
namespace {

// The decode table's value for "="; being outside 0..63, it lets Base64DecodeGroup tell padding
// from a digit.
constexpr uint8_t kPad = 64;

inline uint8_t DigitValue(char c) {
  const auto code = static_cast<uint8_t>(c);
  // The table covers 7-bit codes only; higher bytes are outside the alphabet.
  return code < 128 ? Base64DecodeTable[code] : 255;
}

// Only the 64 digits, so that v & 63 and v >> 6 of a 12-bit value always index a digit.
constexpr char kDigits[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Two characters for every 12-bit value: half a group per table read.
constexpr auto kDigitPairs = [] {
  // Entry v holds the digits for its high and low six bits: v = 0x041 gives kDigits[1],
  // kDigits[1], that is "BB".
  std::array<std::array<char, 2>, 4096> pairs{};
  for (int v = 0; v < 4096; ++v) pairs[v] = {kDigits[v >> 6], kDigits[v & 63]};
  return pairs;
}();

}  // namespace

// Column k places a digit's value at bits 18 - 6k of the group, so "B" in column 1 gives 1 << 12;
// every non-digit keeps bit 24, so ORing four entries shows any stray in a single test.
constinit const std::array<std::array<uint32_t, 256>, 4> kBase64DecodeWords =
    [] {
      std::array<std::array<uint32_t, 256>, 4> words{};
      for (auto& column : words) column.fill(kBase64Stray);
      for (int k = 0; k < 4; ++k) {
        for (uint32_t v = 0; v < 64; ++v)
          words[k][static_cast<uint8_t>(kDigits[v])] = v << (18 - 6 * k);
      }
      return words;
    }();

// All three bytes are always written, so out needs room for three even when a padded group keeps
// only one or two; "=" in both of the last two places keeps one byte, and "=" only last keeps two.
bool Base64DecodeGroup(const char* g, uint8_t*& out) {
  const uint8_t e1 = DigitValue(g[0]), e2 = DigitValue(g[1]),
                e3 = DigitValue(g[2]), e4 = DigitValue(g[3]);
  // The masks make the pad value 64 count as 0 and the stray value 255 as 63.
  out[0] = static_cast<uint8_t>((e1 << 2) | ((e2 & 0x30) >> 4));
  out[1] = static_cast<uint8_t>((e2 << 4) | ((e3 & 0x3c) >> 2));
  out[2] = static_cast<uint8_t>((e3 << 6) | (e4 & 0x3f));
  if (e4 != kPad) {
    out += 3;
    return false;
  }
  out += e3 == kPad ? 1 : 2;
  return true;
}

// Whole 3-byte groups first, then a 1- or 2-byte tail padded with "=": n = 4 gives one group and a
// tail of two digits plus "==", 8 characters.
size_t Base64EncodePortable(const uint8_t* src, size_t n, char* dst) {
  char* const start = dst;
  size_t i = 0;
  for (; i + 3 <= n; i += 3, dst += 4) {
    const uint32_t v = uint32_t{src[i]} << 16 | uint32_t{src[i + 1]} << 8 |
                       uint32_t{src[i + 2]};
    dst[0] = Base64Alphabet[v >> 18];
    dst[1] = Base64Alphabet[(v >> 12) & 63];
    dst[2] = Base64Alphabet[(v >> 6) & 63];
    dst[3] = Base64Alphabet[v & 63];
  }
  if (i < n) {
    const uint32_t y = i + 1 < n ? src[i + 1] : 0;
    const uint32_t v = uint32_t{src[i]} << 16 | y << 8;
    dst[0] = Base64Alphabet[v >> 18];
    dst[1] = Base64Alphabet[(v >> 12) & 63];
    dst[2] = i + 1 < n ? Base64Alphabet[(v >> 6) & 63] : '=';
    dst[3] = '=';
    dst += 4;
  }
  return static_cast<size_t>(dst - start);
}

// Decodes whole groups until one ends in "="; a tail of 2 or 3 characters is completed with "="
// and decoded, and a single leftover character yields nothing. For example, m = 6 gives 3 bytes,
// then 1 more from the padded tail.
size_t Base64DecodePortable(const char* p, size_t m, uint8_t* out) {
  uint8_t* const start = out;
  size_t i = 0;
  for (; i + 4 <= m; i += 4) {
    if (Base64DecodeGroup(p + i, out)) return static_cast<size_t>(out - start);
  }
  const size_t rest = m - i;
  if (rest >= 2) {
    const char group[4] = {p[i], p[i + 1], rest == 3 ? p[i + 2] : '=', '='};
    Base64DecodeGroup(group, out);
  }
  return static_cast<size_t>(out - start);
}

// Two table reads per group instead of four alphabet lookups; the tail of fewer than three bytes
// goes to the portable encoder.
size_t Base64EncodeWide(const uint8_t* src, size_t n, char* dst) {
  size_t i = 0;
  for (; i + 3 <= n; i += 3, dst += 4) {
    const uint32_t v = uint32_t{src[i]} << 16 | uint32_t{src[i + 1]} << 8 |
                       uint32_t{src[i + 2]};
    const auto& hi = kDigitPairs[v >> 12];
    const auto& lo = kDigitPairs[v & 0xfff];
    dst[0] = hi[0];
    dst[1] = hi[1];
    dst[2] = lo[0];
    dst[3] = lo[1];
  }
  // i / 3 * 4 is the number of characters the loop wrote before the tail.
  return i / 3 * 4 + Base64EncodePortable(src + i, n - i, dst);
}

// Decodes group by group with the table words; stray characters fall back to the exact rules
// inside Base64DecodeGroupFast.
size_t Base64DecodeWide(const char* p, size_t m, uint8_t* out) {
  uint8_t* const start = out;
  size_t i = 0;
  for (; i + 4 <= m; i += 4) {
    if (Base64DecodeGroupFast(p + i, out))
      return static_cast<size_t>(out - start);
  }
  // What is left is a trailing group of fewer than four characters.
  out += Base64DecodePortable(p + i, m - i, out);
  return static_cast<size_t>(out - start);
}

// Both wrappers pick the encoder or decoder of whichever path is active at the time of the call.
size_t Base64EncodeInto(const uint8_t* in, size_t n, char* out) {
  return ActiveCodecPath().base64Encode(in, n, out);
}

size_t Base64DecodeInto(const char* in, size_t m, uint8_t* out) {
  return ActiveCodecPath().base64Decode(in, m, out);
}

}  // namespace internal

int Base64Encode(const std::string& in, std::string& out) {
  const size_t n = in.size();
  // Four characters per started group: n = 4 gives 8, and n = 0 gives an empty string.
  out.resize((n + 2) / 3 * 4);
  internal::Base64EncodeInto(reinterpret_cast<const uint8_t*>(in.data()), n,
                             out.data());
  return kStatusOk;
}

int Base64Decode(const std::string& in, std::string& out) {
  const size_t m = in.size();
  // Sized once for three bytes per started group, then cut to what the text
  // gave.
  out.resize((m + 3) / 4 * 3);
  out.resize(internal::Base64DecodeInto(
      in.data(), m, reinterpret_cast<uint8_t*>(out.data())));
  return kStatusOk;
}

}  // namespace tovik
