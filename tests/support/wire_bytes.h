// wire_bytes.h -- page values spelled by hand in the web worker's byte form,
// for test inputs.
#ifndef TOVIK_TESTS_SUPPORT_WIRE_BYTES_H_
#define TOVIK_TESTS_SUPPORT_WIRE_BYTES_H_

#include <cstdint>
#include <string>

#include "host/value_wire.h"

namespace tovik::test {

// U32 gives |n| as 4 bytes, little-endian.
inline std::string U32(uint32_t n) {
  std::string out(4, '\0');
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>(n >> (8 * i));
  return out;
}

inline std::string Tag(host::WireTag tag) {
  return std::string(1, static_cast<char>(tag));
}

inline std::string WireString(const std::string& s) {
  return Tag(host::WireTag::kString) + U32(static_cast<uint32_t>(s.size())) + s;
}

}  // namespace tovik::test

#endif  // TOVIK_TESTS_SUPPORT_WIRE_BYTES_H_
