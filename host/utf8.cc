// utf8.cc -- well-formed UTF-8, by the table of valid byte sequences.

#include "host/utf8.h"

#include <cstdint>
#include <cstring>

namespace tovik::host {
namespace {

constexpr uint64_t kHighBits = 0x8080808080808080u;

uint64_t Load8(const unsigned char* p) {
  uint64_t word;
  std::memcpy(&word, p, 8);
  return word;
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
  const auto* begin = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* p = begin;
  const auto* end = p + bytes.size();
  if (bytes.size() < 8) {
    // Too short for a word load; short texts (command words) are most often
    // ASCII, which one pass over the bytes settles.
    unsigned char seen = 0;
    for (const auto* q = p; q < end; ++q) seen |= *q;
    if (seen < 0x80) return true;
  }
  while (p < end) {
    if (*p < 0x80) {
      // Runs of ASCII, the common case, are checked 32 and then 8 bytes at a
      // time.
      while (end - p >= 32 &&
             ((Load8(p) | Load8(p + 8) | Load8(p + 16) | Load8(p + 24)) &
              kHighBits) == 0)
        p += 32;
      while (end - p >= 8 && (Load8(p) & kHighBits) == 0) p += 8;
      // A tail shorter than a word: one load of the last 8 bytes settles it
      // when they are all ASCII (those before |p| were already checked).
      if (end - p < 8 && end - begin >= 8 && (Load8(end - 8) & kHighBits) == 0)
        return true;
      if (p == end) return true;
    }
    const unsigned char lead = *p++;
    if (lead < 0x80) continue;
    int trailing;
    // The allowed range of the first continuation byte rules out overlong
    // forms (E0, F0), surrogates (ED) and code points past U+10FFFF (F4).
    unsigned char low = 0x80, high = 0xbf;
    if (lead >= 0xc2 && lead <= 0xdf) {
      trailing = 1;
    } else if (lead >= 0xe0 && lead <= 0xef) {
      trailing = 2;
      if (lead == 0xe0) low = 0xa0;
      if (lead == 0xed) high = 0x9f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
      trailing = 3;
      if (lead == 0xf0) low = 0x90;
      if (lead == 0xf4) high = 0x8f;
    } else {
      return false;
    }
    if (end - p < trailing) return false;
    if (*p < low || *p > high) return false;
    for (int i = 1; i < trailing; ++i)
      if ((p[i] & 0xc0) != 0x80) return false;
    p += trailing;
  }
  return true;
}

}  // namespace tovik::host
