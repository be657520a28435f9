// scan_delimited_field_fuzzer.cc -- ScanDelimitedField walked over arbitrary
// text with arbitrary markers, call after call, against a plain reference
// scanner. The text sits at the very end of its heap block, so the address
// sanitizer catches any read past the counted bytes.

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include <tovik/field_scanner.h>
#include "fuzz/fuzz_check.h"

namespace {

struct Outcome {
  int32_t result;
  int64_t field;  // offset into the text, or -1 for none
  size_t cursor;  // offset into the text
  int32_t remaining;
};

// ReferenceScan finds, in the |text| that starts at offset |at|, the markers
// by whole occurrences inside the text; an empty marker finds nothing.
Outcome ReferenceScan(std::string_view text, size_t at, std::string_view first,
                      std::string_view second) {
  const auto length = static_cast<int32_t>(text.size());
  const Outcome none{-1, -1, at, length};
  if (first.empty() || second.empty()) return none;
  const size_t j = text.find(first);
  if (j == std::string_view::npos) return none;
  const size_t start = j + first.size();
  const size_t i = text.find(second, start);
  if (i == std::string_view::npos) return {0, -1, at, length};
  const size_t end = i + second.size();
  return {static_cast<int32_t>(i - start), static_cast<int64_t>(at + start),
          at + end, static_cast<int32_t>(text.size() - end)};
}

// Takes a marker of up to three bytes from the front of |data|; a zero byte
// ends it early, as it would end any zero-terminated marker.
std::string TakeMarker(std::string_view& data, uint8_t length) {
  std::string marker(data.substr(0, length % 4));
  data.remove_prefix(marker.size());
  return marker.substr(0, std::strlen(marker.c_str()));
}

}  // namespace

// Input: a flag byte (bit 0: a zero-terminated text passed with the count -1),
// two marker lengths, the two markers, then the text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const bool measured = data[0] & 1;
  std::string_view rest(reinterpret_cast<const char*>(data) + 3, size - 3);
  const std::string first = TakeMarker(rest, data[1]);
  const std::string second = TakeMarker(rest, data[2]);

  // The block holds the text and, for a measured text, its terminating zero;
  // nothing after it.
  const size_t block_size = rest.size() + (measured ? 1 : 0);
  auto block = std::make_unique<char[]>(block_size);
  std::memcpy(block.get(), rest.data(), rest.size());
  if (measured) block[rest.size()] = '\0';
  const char* const text = block.get();
  const std::string_view whole(text,
                               measured ? std::strlen(text) : rest.size());

  const char* cursor = text;
  auto remaining = measured ? int32_t{-1} : static_cast<int32_t>(rest.size());
  size_t at = 0;
  for (;;) {
    const Outcome expected = ReferenceScan(whole.substr(at), at, first, second);
    const char* field = text;  // the call must overwrite it
    const int32_t result = tovik::ScanDelimitedField(
        &field, first.c_str(), second.c_str(), &cursor, &remaining);
    TOVIK_FUZZ_CHECK(result == expected.result);
    TOVIK_FUZZ_CHECK(field ==
                     (expected.field < 0 ? nullptr : text + expected.field));
    TOVIK_FUZZ_CHECK(cursor == text + expected.cursor);
    TOVIK_FUZZ_CHECK(remaining == expected.remaining);
    TOVIK_FUZZ_CHECK(remaining >= 0);
    if (field == nullptr) break;
    at = expected.cursor;
  }
  return 0;
}
