// value_json_test.cc -- page values from and to JSON text: which kind each
// JSON value becomes, where numbers turn from int to double, and the exact
// JSON a value is written as.

#include "host/value_json.h"

#include <gtest/gtest.h>

#include <string>

namespace tovik::host {
namespace {

TEST(ValueJsonTest, ReadsEachJsonValueAsItsKind) {
  const struct {
    const char* json;
    Value value;
  } kCases[] = {
      {R"("getip")", Value::String("getip")},
      {R"("a\u0000b\u00e9")", Value::String({"a\0b\xC3\xA9", 5})},
      {"true", Value::Bool(true)},
      {"false", Value::Bool(false)},
      {"null", Value::Null()},
      {"5", Value::Int(5)},
      {"-2147483648", Value::Int(-2147483647 - 1)},
      {"2147483647", Value::Int(2147483647)},
      // Past 32 bits, either way, a page's number is a double.
      {"2147483648", Value::Double(2147483648.0)},
      {"-2147483649", Value::Double(-2147483649.0)},
      {"18446744073709551615", Value::Double(18446744073709551615.0)},
      {"2.5", Value::Double(2.5)},
      {"3.0", Value::Double(3)},
      {R"([1, "getip", [null]])", Value::Array()},
      {R"({"a": {"b": 1}})", Value::Dictionary()},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(ValueFromJson(c.json), c.value);
  }
}

TEST(ValueJsonTest, RefusesWhatIsNotOneJsonValue) {
  for (const char* text : {"", "{bad", "1 2", R"("open)", "'single'", "nul"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(ValueFromJson(text));
  }
}

TEST(ValueJsonTest, WritesEachKind) {
  const struct {
    Value value;
    const char* json;
  } kCases[] = {
      {Value::String({"a\0b\"\\\n", 6}), R"("a\u0000b\"\\\n")"},
      {Value::String("h\xC3\xA9"), "\"h\xC3\xA9\""},
      // Bytes that are not UTF-8 cannot be JSON text.
      {Value::String("a\xFF"), "\"a\xEF\xBF\xBD\""},
      {Value::Null(), "null"},
      {Value::Undefined(), "null"},
      {Value::Bool(true), "true"},
      {Value::Int(-7), "-7"},
      {Value::Double(2.5), "2.5"},
      {Value::Array(), "[]"},
      {Value::Dictionary(), "{}"},
      {Value::ArrayBuffer("xy"), "null"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.json);
    Value value = c.value;
    EXPECT_EQ(ValueToJson(std::move(value)), c.json);
  }
}

}  // namespace
}  // namespace tovik::host
