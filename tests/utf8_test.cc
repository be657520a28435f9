// The host's UTF-8 check: the boundaries of each sequence length.

#include "host/utf8.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/hex.h"

namespace tovik::host {
namespace {

TEST(Utf8, AcceptsWellFormedAndRejectsTheRest) {
  struct Case {
    const char* hex;
    bool valid;
  };
  const Case cases[] = {
      {"", true},          {"00", true},
      {"7f", true},        {"c280", true},   // U+0080
      {"dfbf", true},                        // U+07FF
      {"e0a080", true},                      // U+0800
      {"ed9fbf", true},                      // U+D7FF, below the surrogates
      {"ee8080", true},                      // U+E000, above them
      {"efbfbf", true},                      // U+FFFF
      {"f0908080", true},                    // U+10000
      {"f48fbfbf", true},                    // U+10FFFF
      {"61c3a962", true},                    // a é b
      {"80", false},                         // continuation without a lead
      {"bf", false},       {"c080", false},  // overlong
      {"c1bf", false},                       // overlong
      {"e09fbf", false},                     // overlong
      {"eda080", false},                     // surrogate
      {"edbfbf", false},                     // surrogate
      {"f08fbfbf", false},                   // overlong
      {"f4908080", false},                   // past U+10FFFF
      {"f5808080", false}, {"fe", false},
      {"ff", false},       {"c3", false},  // truncated
      {"e282", false},     {"f09f98", false},
      {"61c3", false},     {"c328", false},      // lead without continuation
      {"e228a1", false},   {"e282ac80", false},  // one continuation too many
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hex);
    EXPECT_EQ(IsValidUtf8(testing::FromHex(c.hex)), c.valid);
  }
}

}  // namespace
}  // namespace tovik::host
