// tovik.cc -- the value-returning layer over the codec's string operations.

#include <tovik/compression.h>
#include <tovik/field_scanner.h>
#include <tovik/sealing.h>
#include <tovik/status.h>
#include <tovik/tovik.h>

#include <cstdint>
#include <limits>
#include <stdexcept>

#include "codec/blowfish_internal.h"
#include "codec/sealing_internal.h"

namespace tovik {
namespace {

constexpr size_t kMaxInt = std::numeric_limits<int>::max();

}  // namespace

const char* Version() { return TOVIK_VERSION; }

using internal::KeyAccess;

// The appending forms read the text where it lies: no scratch copy.
std::string Seal(std::string_view text, const Key& key) {
  // Seal's result holds exactly SealedLength(text.size()) characters: for 5 bytes, the zero fill
  // makes 8, and (8 + 2) / 3 * 4 gives 12. SealAppend throws std::length_error for a text too long
  // to seal.
  std::string sealed;
  internal::SealAppend(KeyAccess::Context(key), text, sealed);
  return sealed;
}

std::string Open(std::string_view sealed, const Key& key) {
  std::string opened;
  // OpenAppend leaves the opened bytes rounded up to a multiple of 8. TrimZeroFill then drops up
  // to 7 trailing zero bytes, so any zero bytes at the end of the original text go too.
  internal::OpenAppend(KeyAccess::Context(key), sealed, opened);
  TrimZeroFill(opened);
  return opened;
}

std::string OpenStrict(std::string_view sealed, const Key& key) {
  // The text is checked before any decoding. A null result means it passed; otherwise the reason
  // is put into the exception.
  if (const char* problem = SealedTextProblem(sealed))
    throw std::invalid_argument(
        std::string("tovik::OpenStrict: not a sealed text: ") + problem);
  return Open(sealed, key);
}

std::optional<std::string> SealCompressed(std::string_view text,
                                          const Key& key) {
  // internal::SealCompressed takes a non-const std::string as its input, so the view is copied
  // first.
  std::string scratch(text);
  std::string sealed;
  if (internal::SealCompressed(KeyAccess::Context(key), scratch, sealed) !=
      kStatusOk)
    return std::nullopt;
  return sealed;
}

std::optional<std::string> OpenCompressed(std::string_view sealed,
                                          const Key& key, size_t max_output) {
  std::string scratch(sealed);
  std::string opened;
  if (internal::OpenCompressed(KeyAccess::Context(key), scratch, opened,
                               max_output) != kStatusOk)
    return std::nullopt;
  return opened;
}

std::optional<std::string> Inflate(std::string_view stream, size_t max_output) {
  std::string out;
  // DecompressString takes a std::string, so the view is copied.
  if (DecompressString(std::string(stream), out, max_output) != kStatusOk)
    return std::nullopt;
  return out;
}

std::optional<std::string> InflateAt(std::string_view data, size_t offset,
                                     size_t length, size_t max_output) {
  // Both values are cast to int for DecompressSlice, so larger ones are refused rather than
  // truncated.
  if (offset > kMaxInt || length > kMaxInt) return std::nullopt;
  std::string out;
  if (DecompressSlice(std::string(data), out, static_cast<int>(offset),
                      static_cast<int>(length), max_output) != kStatusOk)
    return std::nullopt;
  return out;
}

std::vector<std::string_view> Fields(std::string_view text,
                                     std::string_view first_marker,
                                     std::string_view second_marker) {
  // The scanner counts in int32_t; a longer text cannot be walked whole, and
  // walking part of it would hand back a wrong list without saying so.
  if (text.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
    throw std::length_error("tovik::Fields: text of 2 GiB or more");
  std::vector<std::string_view> fields;
  // The scanner takes zero-terminated markers, so one holding a zero byte
  // cannot be passed whole.
  const auto usable = [](std::string_view m) {
    return !m.empty() && m.find('\0') == std::string_view::npos;
  };
  if (!usable(first_marker) || !usable(second_marker)) return fields;
  const std::string first(first_marker), second(second_marker);
  const char* cursor = text.data();
  // The length check above makes this cast exact.
  int32_t remaining = static_cast<int32_t>(text.size());
  for (;;) {
    const char* field = nullptr;
    // Each call moves |cursor| and |remaining| past the second marker it found. For
    // "<a>x</a><a>y</a>" with "<a>" and "</a>", the calls give "x", then "y", then stop.
    const int32_t n = ScanDelimitedField(&field, first.c_str(), second.c_str(),
                                         &cursor, &remaining);
    // A null field means no first marker was found, or no second marker followed it.
    if (field == nullptr) break;
    // The views point into |text| and are valid only while its storage lives.
    fields.emplace_back(field, static_cast<size_t>(n));
  }
  return fields;
}

}  // namespace tovik
