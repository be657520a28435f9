// decompress_slice_fuzzer.cc -- DecompressSlice on arbitrary data at
// arbitrary offsets and lengths (negative, past the end, near INT_MAX),
// against zlib's own answer for the same bytes.

#include <zlib.h>

#include <climits>
#include <cstdint>
#include <string>
#include <string_view>

#include <tovik/compression.h>
#include <tovik/status.h>
#include "fuzz/fuzz_check.h"
#include "fuzz/zlib_reference.h"

namespace {

// A small signed value from one byte, or one close to INT_MAX when |far|, so
// that sums of offset and length overflow an int.
int Position(uint8_t byte, bool far) {
  const int small = static_cast<int8_t>(byte);
  return far ? INT_MAX - (small & 0x7f) : small;
}

}  // namespace

// Input: an offset byte, a length byte, a flag byte (bit 0: offset near
// INT_MAX, bit 1: length near INT_MAX), then the data.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const int offset = Position(data[0], data[2] & 1);
  const int length = Position(data[1], data[2] & 2);
  const std::string in(reinterpret_cast<const char*>(data) + 3, size - 3);

  std::string out = "stale";
  const int status = tovik::DecompressSlice(in, out, offset, length);
  TOVIK_FUZZ_CHECK(status == tovik::kStatusOk ||
                   status == tovik::kStatusCompressionFailed);

  const bool in_range =
      offset >= 0 && length >= 0 &&
      static_cast<size_t>(offset) + static_cast<size_t>(length) <= in.size();
  if (!in_range) {
    TOVIK_FUZZ_CHECK(status == tovik::kStatusCompressionFailed);
    TOVIK_FUZZ_CHECK(out.empty());
    return 0;
  }
  const std::string_view rest = std::string_view(in).substr(offset);
  if (rest.size() >= 2 && rest[0] == '\x1f' && rest[1] == '\x8b') {
    // zlib's gzip reader is the stricter one (it also checks the method and
    // the header CRC): a member it accepts must open to the same bytes.
    const auto zlib = tovik::fuzz::ZlibInflate(rest, 31);
    if (zlib.result == Z_STREAM_END) {
      TOVIK_FUZZ_CHECK(status == tovik::kStatusOk);
      TOVIK_FUZZ_CHECK(out == zlib.output);
    }
    // A member is accepted only with a trailer that holds the CRC-32 and the
    // size of what it opened to.
    if (status == tovik::kStatusOk) {
      uint8_t trailer[8];
      const uint32_t crc = static_cast<uint32_t>(
          crc32(0, reinterpret_cast<const Bytef*>(out.data()),
                static_cast<uInt>(out.size())));
      const auto out_size = static_cast<uint32_t>(out.size());
      for (int i = 0; i < 4; ++i) {
        trailer[i] = static_cast<uint8_t>(crc >> (8 * i));
        trailer[4 + i] = static_cast<uint8_t>(out_size >> (8 * i));
      }
      TOVIK_FUZZ_CHECK(rest.find(std::string_view(
                           reinterpret_cast<const char*>(trailer), 8)) !=
                       std::string_view::npos);
    }
    return 0;
  }
  // zlib framing first; on a data error the same bytes as raw deflate data.
  const std::string_view slice = length == 0 ? rest : rest.substr(0, length);
  auto zlib = tovik::fuzz::ZlibInflate(slice, 15);
  if (zlib.result == Z_DATA_ERROR) zlib = tovik::fuzz::ZlibInflate(slice, -15);
  TOVIK_FUZZ_CHECK((status == tovik::kStatusOk) ==
                   (zlib.result == Z_STREAM_END));
  TOVIK_FUZZ_CHECK(out == zlib.output);
  return 0;
}
