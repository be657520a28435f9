// field_scanner.cc -- walking a text field by field between two markers.

#include <tovik/field_scanner.h>

#include <cstddef>
#include <cstring>
#include <string.h>  // memmem
#include <limits>

namespace tovik {
namespace {

constexpr size_t kMaxTextLength = std::numeric_limits<int32_t>::max();

// MeasureText counts the bytes in front of the first zero byte at |text|,
// stopping at kMaxTextLength so that the count fits the signed result.
size_t MeasureText(const char* text) {
  size_t n = 0;
  while (n < kMaxTextLength && text[n] != '\0') ++n;
  return n;
}

// FindMarker returns the offset of the first occurrence of |marker| (of
// |marker_length| > 0 bytes) that lies wholly inside the |length| bytes at
// |text|, or -1. Every byte it reads is one of those |length| bytes. The C
// library's memmem searches in time linear in the text whatever the marker
// (a long marker that almost matches everywhere made a naive search
// quadratic), and allocates nothing.
int64_t FindMarker(const char* text, size_t length, const char* marker,
                   size_t marker_length) {
  if (marker_length > length) return -1;
  const void* hit = ::memmem(text, length, marker, marker_length);
  return hit == nullptr ? -1 : static_cast<const char*>(hit) - text;
}

}  // namespace

int32_t ScanDelimitedField(const char** field, const char* first_marker,
                           const char* second_marker, const char** cursor,
                           int32_t* remaining) {
  const char* const text = *cursor;
  const size_t length =
      *remaining < 0 ? MeasureText(text) : static_cast<size_t>(*remaining);
  *field = nullptr;
  *remaining = static_cast<int32_t>(length);

  const size_t first_length = std::strlen(first_marker);
  const size_t second_length = std::strlen(second_marker);
  // An empty marker would match everywhere; it is the caller's error.
  if (first_length == 0 || second_length == 0) return -1;

  const int64_t j = FindMarker(text, length, first_marker, first_length);
  if (j < 0) return -1;

  const size_t start = static_cast<size_t>(j) + first_length;
  // The second marker is sought only after the whole first one, so the two
  // never overlap.
  const int64_t i =
      FindMarker(text + start, length - start, second_marker, second_length);
  if (i < 0) return 0;

  const size_t field_length = static_cast<size_t>(i);
  *field = text + start;
  *cursor = text + start + field_length + second_length;
  *remaining =
      static_cast<int32_t>(length - start - field_length - second_length);
  return static_cast<int32_t>(field_length);
}

}  // namespace tovik
