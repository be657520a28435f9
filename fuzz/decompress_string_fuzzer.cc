// decompress_string_fuzzer.cc -- DecompressString on arbitrary data against
// zlib's own answer, and CompressString's round trip through both
// decompression operations.

#include <zlib.h>

#include <cstdint>
#include <string>

#include <tovik/compression.h>
#include <tovik/status.h>
#include "fuzz/fuzz_check.h"
#include "fuzz/zlib_reference.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string in(reinterpret_cast<const char*>(data), size);

  // Success exactly when zlib reaches the stream's end (whatever follows it),
  // with the same bytes; nothing at all on failure.
  std::string out = "stale";
  const int status = tovik::DecompressString(in, out);
  const auto zlib = tovik::fuzz::ZlibInflate(in, 15);
  if (in.empty() || zlib.result == Z_STREAM_END) {
    TOVIK_FUZZ_CHECK(status == tovik::kStatusOk);
    TOVIK_FUZZ_CHECK(out == (in.empty() ? "" : zlib.output));
  } else {
    TOVIK_FUZZ_CHECK(status == tovik::kStatusCompressionFailed);
    TOVIK_FUZZ_CHECK(out.empty());
  }

  // The same bytes as a text to compress, at a level taken from the data.
  const int level = size == 0 ? -1 : data[0] % 11 - 1;
  std::string compressed = "stale", back = "stale", slice = "stale";
  if (tovik::CompressString(in, compressed, level) == tovik::kStatusOk) {
    TOVIK_FUZZ_CHECK(compressed.size() <= in.size());
    TOVIK_FUZZ_CHECK(tovik::DecompressString(compressed, back) ==
                     tovik::kStatusOk);
    TOVIK_FUZZ_CHECK(back == in);
    TOVIK_FUZZ_CHECK(tovik::DecompressSlice(compressed, slice, 0, 0) ==
                     tovik::kStatusOk);
    TOVIK_FUZZ_CHECK(slice == in);
  } else {
    TOVIK_FUZZ_CHECK(compressed.empty());
  }
  return 0;
}
