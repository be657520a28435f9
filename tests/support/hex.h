// hex.h -- hex text <-> bytes for test tables.
#ifndef TOVIK_TESTS_SUPPORT_HEX_H_
#define TOVIK_TESTS_SUPPORT_HEX_H_

#include <string>
#include <string_view>

namespace tovik::test {

// FromHex reads two digits per byte, high nibble first, and takes lower- or upper-case digits
// alike, so "1f" and "1F" both give byte 0x1f.
inline std::string FromHex(std::string_view hex) {
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
  };
  std::string out;
  // Stopping at i + 1 < size drops a lone last digit: "abc" gives one byte.
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<char>(nibble(hex[i]) << 4 | nibble(hex[i + 1])));
  return out;
}

// ToHex writes each byte as two lowercase digits, high nibble first, so the bytes 0x00 0xff give
// "00ff".
inline std::string ToHex(std::string_view bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  // Reading bytes as unsigned char keeps c >> 4 within 0-15 for bytes above 0x7f, so kDigits is
  // never indexed out of range.
  for (unsigned char c : bytes) {
    out.push_back(kDigits[c >> 4]);
    out.push_back(kDigits[c & 15]);
  }
  return out;
}

}  // namespace tovik::test

#endif  // TOVIK_TESTS_SUPPORT_HEX_H_
