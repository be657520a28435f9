// value_wire.h -- page values in the byte form the web worker hands over.
//
// The worker turns each value a page posts into a compact byte form, so one
// call carries any value into WebAssembly memory. Every value starts with a
// tag byte; lengths are 32-bit little-endian:
//
//   kUndefined, kNull, kFalse, kTrue        nothing follows
//   kInt32                                  4 bytes, two's complement
//   kDouble                                 8 bytes, IEEE 754
//   kString                                 length, then UTF-8 bytes
//   kArray, kDictionary                     nothing follows
//   kArrayBuffer                            length, then the bytes
//
// The host delivers arrays and dictionaries without their elements, so the
// byte form carries none: a value the page nests deep or declares huge costs
// one byte here.
#ifndef TOVIK_HOST_VALUE_WIRE_H_
#define TOVIK_HOST_VALUE_WIRE_H_

#include <cstdint>
#include <optional>
#include <string_view>

#include "host/value.h"

namespace tovik::host {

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

// ValueFromWire reads exactly one value filling all of |encoded|. Returns
// nothing when the bytes are cut short, run on past the value or carry an
// unknown tag. Nothing is sized from a length before the bytes it names
// have been seen, so the result never needs more memory than |encoded|
// holds; copying a string's bytes may still throw std::bad_alloc.
std::optional<Value> ValueFromWire(std::string_view encoded);

}  // namespace tovik::host

#endif  // TOVIK_HOST_VALUE_WIRE_H_
