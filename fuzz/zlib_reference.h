// zlib_reference.h -- zlib's own answer for a piece of compressed data, got
// the plainest way: one inflate call with Z_FINISH and room for any output
// the data can give. The codec's pass-by-pass inflation is checked against it.
#ifndef TOVIK_FUZZ_ZLIB_REFERENCE_H_
#define TOVIK_FUZZ_ZLIB_REFERENCE_H_

#include <string>
#include <string_view>

namespace tovik::fuzz {

struct ZlibAnswer {
  int result;          // inflate's result: Z_STREAM_END when the data ended
  std::string output;  // what inflate produced, also when it failed
  size_t consumed;     // input bytes taken
};

// ZlibInflate inflates |data| with |window_bits| (15 zlib, -15 raw, 31 gzip).
ZlibAnswer ZlibInflate(std::string_view data, int window_bits);

}  // namespace tovik::fuzz

#endif  // TOVIK_FUZZ_ZLIB_REFERENCE_H_
