// base64_decode_fuzzer.cc -- Base64Decode on arbitrary text against a plain
// reference decoder written from the decoding rules, and the encoder's round
// trip on arbitrary bytes.

#include <cstdint>
#include <string>
#include <string_view>

#include <tovik/base64.h>
#include <tovik/status.h>
#include "fuzz/fuzz_check.h"

namespace {

// The digits in value order, searched instead of looked up in the codec's
// table, so that a wrong table entry shows as a difference.
constexpr std::string_view kDigits =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

uint32_t ReferenceValue(char c) {
  if (c == '=') return 0;
  const size_t k = kDigits.find(c);
  return k == std::string_view::npos ? 63 : static_cast<uint32_t>(k);
}

// One group of up to four characters at a time: a short last group is
// completed with "=", a lone last character yields nothing, and a group whose
// fourth character is "=" yields one or two bytes and ends the text.
std::string ReferenceDecode(std::string_view in) {
  std::string out;
  for (size_t start = 0; start < in.size(); start += 4) {
    std::string group(in.substr(start, 4));
    if (group.size() == 1) break;
    group.resize(4, '=');
    uint32_t bits = 0;
    for (char c : group) bits = bits << 6 | ReferenceValue(c);
    const char bytes[3] = {static_cast<char>(bits >> 16),
                           static_cast<char>(bits >> 8),
                           static_cast<char>(bits)};
    if (group[3] == '=') {
      out.append(bytes, group[2] == '=' ? 1 : 2);
      break;
    }
    out.append(bytes, 3);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string in(reinterpret_cast<const char*>(data), size);

  std::string out = "stale bytes the decoder must drop";
  TOVIK_FUZZ_CHECK(tovik::Base64Decode(in, out) == tovik::kStatusOk);
  TOVIK_FUZZ_CHECK(out == ReferenceDecode(in));

  std::string text = "stale", back = "stale";
  TOVIK_FUZZ_CHECK(tovik::Base64Encode(in, text) == tovik::kStatusOk);
  TOVIK_FUZZ_CHECK(text.size() == (size + 2) / 3 * 4);
  TOVIK_FUZZ_CHECK(text.find_first_not_of(std::string(kDigits) + "=") ==
                   std::string::npos);
  tovik::Base64Decode(text, back);
  TOVIK_FUZZ_CHECK(back == in);
  return 0;
}
