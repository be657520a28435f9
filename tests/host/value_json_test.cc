// value_json_test.cc -- page values from and to JSON text: which kind each
// JSON value becomes, where numbers turn from int to double, and the exact
// JSON a value is written as.

#include "host/value_json.h"

#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

namespace tovik::host {
namespace {

// Read reads |text| into a value that starts as junk, so a status that
// forgets to fill it, or one that fills it on failure, shows.
int Read(std::string text, Value& value) {
  value = Value::String("junk");
  return ValueFromJson(std::move(text), value);
}

TEST(ValueJsonTest, ReadsEachJsonValueAsItsKind) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  const struct {
    const char* json;
    Value value;
  } kCases[] = {
      {R"("getip")", Value::String("getip")},
      {R"( "getip" )", Value::String("getip")},
      {R"("a\u0000b\u00e9")", Value::String({"a\0b\xC3\xA9", 5})},
      {R"("\ud83d\ude00\/\t")", Value::String("\xF0\x9F\x98\x80/\t")},
      {"true", Value::Bool(true)},
      {"false", Value::Bool(false)},
      {"null", Value::Null()},
      {"5", Value::Int(5)},
      {"-0", Value::Int(0)},
      {"-2147483648", Value::Int(-2147483647 - 1)},
      {"2147483647", Value::Int(2147483647)},
      // Past 32 bits, either way, a page's number is a double.
      {"2147483648", Value::Double(2147483648.0)},
      {"-2147483649", Value::Double(-2147483649.0)},
      {"18446744073709551615", Value::Double(18446744073709551615.0)},
      {"100000000000000000000000", Value::Double(1e23)},
      {"2.5", Value::Double(2.5)},
      {"3.0", Value::Double(3)},
      {"-1.5E+2 ", Value::Double(-150)},
      // Past a double's range a page reads infinity, or zero.
      {"1e400", Value::Double(kInfinity)},
      {"-1e400", Value::Double(-kInfinity)},
      {"1e-400", Value::Double(0)},
      {R"([1, "getip", [null]])", Value::Array()},
      {R"({"a": {"b": 1}})", Value::Dictionary()},
      {"[]", Value::Array()},
      {" { } ", Value::Dictionary()},
      // Inside a value that is not built, what a page reads is taken.
      {R"(["\ud800", {"\udc00": 1e400}])", Value::Array()},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.json);
    Value value;
    EXPECT_EQ(Read(c.json, value), kJsonOk);
    EXPECT_EQ(value, c.value);
  }
}

TEST(ValueJsonTest, RefusesWhatIsNotOneJsonValue) {
  for (const char* text : {"",
                           " ",
                           "{bad",
                           "1 2",
                           R"("open)",
                           "'single'",
                           "nul",
                           "[1,]",
                           "[1 2]",
                           "{\"a\" 1}",
                           "{\"a\":}",
                           "{1:2}",
                           "]",
                           "[]]",
                           "01",
                           "1.",
                           ".5",
                           "1e",
                           "+1",
                           "-",
                           "tru",
                           "[\"\\x\"]",
                           "\"\\u12g4\"",
                           "\"a\tb\"",
                           "[\"\xFF\"]",
                           "\"\xC3\"",
                           "\"\xED\xA0\x80\"",
                           "\"\\ud800\\u12\"",
                           "[\"\\ud800\" x]",
                           "[{\"k\":1]}",
                           "{\"k\":[1}]"}) {
    SCOPED_TRACE(text);
    Value value;
    EXPECT_EQ(Read(text, value), kJsonNotJson);
    EXPECT_EQ(value, Value::String("junk"));
  }
}

TEST(ValueJsonTest, TakesWhatAJsonReaderTakes) {
  // The JSON library is the reference for the syntax; only what a page reads
  // and it does not (lone surrogates, numbers past a double) is left out.
  for (const char* text : {"[1,[2,{\"a\":[true,false,null]}],-0.5e-3]",
                           "{\"\":\"\"}",
                           " \t\r\n[ ]\n",
                           "[1,]",
                           "[01]",
                           "{\"a\":1,}",
                           "[\"\\u00e9\\n\"]",
                           "[\"\xE2\x82\xAC\xF0\x9F\x98\x80\"]",
                           "[\"\xF4\x90\x80\x80\"]",
                           "[\"\xC0\xAF\"]",
                           "[\"\x7F\"]",
                           "[\"\x1F\"]",
                           "[1e5,1E-5,0.0]",
                           "[-]",
                           "[1.e1]",
                           "{\"a\":1 \"b\":2}",
                           "[\"\\ud800\\udc00\"]",
                           "\"\\uDBFF\\uDFFF\"",
                           "nulll",
                           "[true false]"}) {
    SCOPED_TRACE(text);
    Value value;
    EXPECT_EQ(Read(text, value) == kJsonOk, nlohmann::json::accept(text));
  }
}

TEST(ValueJsonTest, RefusesNestingPastTheBound) {
  // |depth| times |open|, |inner|, then |depth| times |close|.
  const auto nested = [](size_t depth, const std::string& open,
                         const std::string& inner, const std::string& close) {
    std::string text;
    for (size_t i = 0; i < depth; ++i) text += open;
    text += inner;
    for (size_t i = 0; i < depth; ++i) text += close;
    return text;
  };
  const struct {
    std::string json;
    int status;
  } kCases[] = {
      {nested(kMaxJsonDepth, "[", "", "]"), kJsonOk},
      {nested(kMaxJsonDepth + 1, "[", "", "]"), kJsonTooDeep},
      // Two levels a step.
      {nested(kMaxJsonDepth / 2, "{\"k\":[", "1", "]}"), kJsonOk},
      {nested(kMaxJsonDepth / 2, "{\"k\":[", "{}", "]}"), kJsonTooDeep},
      // Refused as it passes the bound, whatever comes after.
      {std::string(kMaxJsonDepth * 100, '['), kJsonTooDeep},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.json.substr(0, 40));
    Value value;
    EXPECT_EQ(Read(c.json, value), c.status);
  }
}

TEST(ValueJsonTest, RefusesAStringWithALoneSurrogate) {
  // No UTF-8 form, so no message; a JSON reader that only checks the syntax
  // would take it.
  for (const char* text :
       {R"("\ud800")", R"("\uDC00")", R"("a\ud800b")", R"("\ud800\ud800")",
        R"("\ud800\u0041")", R"("\udc00\ud800")", R"("\ude00\ud83d")",
        R"( "\ud83d\ude00\ud83d" )"}) {
    SCOPED_TRACE(text);
    Value value;
    EXPECT_EQ(Read(text, value), kJsonLoneSurrogate);
    EXPECT_EQ(value, Value::String("junk"));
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
