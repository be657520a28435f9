// The host's UTF-8 check: the boundaries of each sequence length.

#include "host/utf8.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/hex.h"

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
    EXPECT_EQ(IsValidUtf8(test::FromHex(c.hex)), c.valid);
  }
}

TEST(Utf8, SequencesAmongAsciiRunsAreStillChecked) {
  // ASCII is checked 32 and 8 bytes at a time, and a short tail by one load
  // of the last 8 bytes; a sequence anywhere in, between or after such runs
  // must still be looked at.
  const std::pair<std::string, bool> sequences[] = {
      {"\xc3\xa9", true},  {"\xf0\x90\x80\x80", true}, {"\x80", false},
      {"\xe2\x82", false}, {"\xed\xa0\x80", false},    {"\xff", false},
  };
  for (const auto& [sequence, valid] : sequences) {
    for (size_t before = 0; before <= 41; ++before) {
      for (size_t after = 0; after <= 9; ++after) {
        const std::string text =
            std::string(before, 'a') + sequence + std::string(after, 'b');
        EXPECT_EQ(IsValidUtf8(text), valid)
            << test::ToHex(sequence) << " after " << before;
      }
    }
  }
}

}  // namespace
}  // namespace tovik::host
