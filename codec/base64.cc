// base64.cc -- Base64 encoding and lenient decoding.

#include "codec/base64.h"

#include "codec/status.h"

namespace tovik {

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

namespace {

constexpr uint8_t kPad = 64;

inline uint8_t DigitValue(char c) {
  const auto code = static_cast<uint8_t>(c);
  // The table covers 7-bit codes only; higher bytes are outside the alphabet.
  return code < 128 ? Base64DecodeTable[code] : 255;
}

// Appends the bytes of one group of four characters and reports whether the
// group ends the text (its fourth character is "=").
inline bool DecodeGroup(const char* g, std::string& out) {
  const uint8_t e1 = DigitValue(g[0]), e2 = DigitValue(g[1]),
                e3 = DigitValue(g[2]), e4 = DigitValue(g[3]);
  // The masks make the pad value 64 count as 0 and the stray value 255 as 63.
  const char bytes[3] = {
      static_cast<char>((e1 << 2) | ((e2 & 0x30) >> 4)),
      static_cast<char>((e2 << 4) | ((e3 & 0x3c) >> 2)),
      static_cast<char>((e3 << 6) | (e4 & 0x3f)),
  };
  if (e4 != kPad) {
    out.append(bytes, 3);
    return false;
  }
  out.append(bytes, e3 == kPad ? 1 : 2);
  return true;
}

}  // namespace

int Base64Encode(const std::string& in, std::string& out) {
  const size_t n = in.size();
  const auto* src = reinterpret_cast<const uint8_t*>(in.data());
  out.resize((n + 2) / 3 * 4);
  char* dst = out.data();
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
  }
  return kStatusOk;
}

int Base64Decode(const std::string& in, std::string& out) {
  const size_t m = in.size();
  out.clear();
  out.reserve((m + 3) / 4 * 3);
  const char* p = in.data();
  size_t i = 0;
  for (; i + 4 <= m; i += 4) {
    if (DecodeGroup(p + i, out)) return kStatusOk;
  }
  const size_t rest = m - i;
  if (rest >= 2) {
    char group[4] = {p[i], p[i + 1], rest == 3 ? p[i + 2] : '=', '='};
    DecodeGroup(group, out);
  }
  return kStatusOk;
}

}  // namespace tovik
