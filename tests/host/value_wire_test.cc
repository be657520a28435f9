// value_wire_test.cc -- reading page values from the web worker's byte form.

#include "host/value_wire.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/support/wire_bytes.h"

namespace tovik::host {
namespace {

using test::Tag;
using test::U32;
using test::WireString;

// Each case is one tag followed by its payload; the int32 payload 0xFFFFFFF9, read as a
// two's-complement 32-bit number, gives -7.
TEST(ValueWireTest, ReadsEveryKind) {
  const double d = -2.5;
  std::string d_bytes(8, '\0');
  std::memcpy(d_bytes.data(), &d, 8);  // the test machines are little-endian

  // Arrays and dictionaries are a bare tag with nothing after it, so they read as empty values;
  // strings and buffers carry a 32-bit length before their bytes.
  const struct {
    std::string bytes;
    Value value;
  } kCases[] = {
      {Tag(WireTag::kUndefined), Value::Undefined()},
      {Tag(WireTag::kNull), Value::Null()},
      {Tag(WireTag::kFalse), Value::Bool(false)},
      {Tag(WireTag::kTrue), Value::Bool(true)},
      {Tag(WireTag::kInt32) + U32(0xFFFFFFF9u), Value::Int(-7)},
      {Tag(WireTag::kDouble) + d_bytes, Value::Double(-2.5)},
      {WireString(std::string("a\0b", 3)), Value::String({"a\0b", 3})},
      {WireString(""), Value::String("")},
      {Tag(WireTag::kArray), Value::Array()},
      {Tag(WireTag::kDictionary), Value::Dictionary()},
      {Tag(WireTag::kArrayBuffer) + U32(2) + "xy", Value::ArrayBuffer("xy")},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c.value));
    EXPECT_EQ(ValueFromWire(c.bytes), c.value);
  }
}

// A value must be read whole or refused: a payload cut short, a declared length past the bytes
// that follow, an unknown tag, or any byte left after the value each fail.
TEST(ValueWireTest, RejectsMalformedBytes) {
  const struct {
    const char* name;
    std::string bytes;
  } kCases[] = {
      {"empty", ""},
      {"unknown tag", "\x0a"},
      {"int cut short", Tag(WireTag::kInt32) + "\1\2"},
      {"double cut short", Tag(WireTag::kDouble) + "1234567"},
      {"string longer than the bytes", Tag(WireTag::kString) + U32(5) + "abcd"},
      {"buffer of 4 GiB - 1 declared", Tag(WireTag::kArrayBuffer) + U32(~0u)},
      {"length cut short", Tag(WireTag::kString) + "\1\0"},
      {"bytes after the value", Tag(WireTag::kNull) + "x"},
      // Arrays and dictionaries carry no elements, so a count is trailing
      // bytes, never a size to reserve.
      {"array with a count", Tag(WireTag::kArray) + U32(0x7FFFFFFF)},
      {"dictionary with an entry",
       Tag(WireTag::kDictionary) + U32(1) + U32(1) + "k" + Tag(WireTag::kNull)},
  };
  // The 4 GiB - 1 buffer case has no bytes after its length, so it is refused, the same as the
  // string that declares 5 bytes but carries 4.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(ValueFromWire(c.bytes));
  }
}

}  // namespace
}  // namespace tovik::host
