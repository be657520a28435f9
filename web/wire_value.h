// wire_value.h -- page values as the worker hands them to the module.
//
// The worker turns each value a page posts into a compact byte form, so one
// call carries any value into WebAssembly memory. Every value starts with a
// tag byte; lengths and counts are 32-bit little-endian:
//
//   kUndefined, kNull, kFalse, kTrue        nothing follows
//   kInt32                                  4 bytes, two's complement
//   kDouble                                 8 bytes, IEEE 754
//   kString                                 length, then UTF-8 bytes
//   kArray                                  count, then that many values
//   kDictionary                             count, then count pairs of a
//                                           key (length, UTF-8 bytes) and a
//                                           value
//   kArrayBuffer                            length, then the bytes
#ifndef TOVIK_WEB_WIRE_VALUE_H_
#define TOVIK_WEB_WIRE_VALUE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tovik::web {

enum class WireTag : uint8_t {
  kUndefined = 0,
  kNull = 1,
  kFalse = 2,
  kTrue = 3,
  kInt32 = 4,
  kDouble = 5,
  kString = 6,
  kArray = 7,
  kDictionary = 8,
  kArrayBuffer = 9,
};

// WireValue is one decoded value. |bytes| holds a string's or an array
// buffer's contents, |items| an array's elements, |entries| a dictionary's
// pairs in the order they were sent.
struct WireValue {
  WireTag tag = WireTag::kUndefined;
  int32_t int_value = 0;
  double double_value = 0;
  std::string bytes;
  std::vector<WireValue> items;
  std::vector<std::pair<std::string, WireValue>> entries;
};

// DecodeWireValue reads exactly one value filling all of |encoded|. Returns
// nothing when the bytes are cut short, run on past the value, carry an
// unknown tag or nest deeper than kMaxWireDepth.
std::optional<WireValue> DecodeWireValue(std::string_view encoded);

// kMaxWireDepth bounds nesting so a hostile value cannot exhaust the stack.
inline constexpr int kMaxWireDepth = 64;

}  // namespace tovik::web

#endif  // TOVIK_WEB_WIRE_VALUE_H_
