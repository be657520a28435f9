// Base64: RFC 4648 vectors, round trips over every byte and length, and the
// lenient decoder's fixed rules.

#include <gtest/gtest.h>
#include <tovik/base64.h>

#include <random>
#include <string>

#include "tests/support/hex.h"

namespace tovik {
namespace {

using test::ToHex;

// Each vector is checked in both directions. For example, "f" is the byte 0x66, or 01100110: the
// first six bits, 011001 = 25, give 'Z', and the last two bits padded with zeros, 100000 = 32,
// give 'g'. Two '=' then fill the group of four.
TEST(Base64, Rfc4648Vectors) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (auto [plain, encoded] : cases) {
    // Both outputs start non-empty, so a pass shows that each call replaces its output rather than
    // appending to it.
    std::string out = "junk", back = "junk";
    EXPECT_EQ(Base64Encode(plain, out), 0);
    EXPECT_EQ(out, encoded);
    EXPECT_EQ(Base64Decode(encoded, back), 0);
    EXPECT_EQ(back, plain);
  }
}

TEST(Base64, RoundTripsEveryLengthAndByte) {
  std::mt19937 rng(1);
  // Lengths 0 to 299 meet every remainder modulo 3 many times. The fixed seed makes every run draw
  // the same bytes.
  for (size_t n = 0; n < 300; ++n) {
    SCOPED_TRACE(n);
    std::string in(n, '\0');
    for (auto& c : in) c = static_cast<char>(rng());
    std::string text = "stale", back = "stale";
    Base64Encode(in, text);
    // Every started group of 3 bytes becomes 4 characters. For example, n = 4 gives (4 + 2) / 3 *
    // 4 = 8: one full group and one padded group.
    ASSERT_EQ(text.size(), (n + 2) / 3 * 4);
    EXPECT_EQ(text.find_first_not_of(Base64Alphabet), std::string::npos);
    Base64Decode(text, back);
    EXPECT_EQ(back, in);
  }
}

TEST(Base64, DecodeTableInvertsTheAlphabet) {
  for (int code = 0; code < 128; ++code) {
    // The search spans 65 characters, one past the 64 digits, so the 65th character must also map
    // to its own index. Code 0 must map to 255 even where the search finds it.
    const char* at = std::char_traits<char>::find(Base64Alphabet, 65,
                                                  static_cast<char>(code));
    const int expected =
        at && code != 0 ? static_cast<int>(at - Base64Alphabet) : 255;
    EXPECT_EQ(Base64DecodeTable[code], expected) << "code " << code;
  }
}

TEST(Base64, LenientDecodingRules) {
  struct Case {
    const char* name;
    std::string text;
    std::string hex;
  };
  // Each character gives 6 bits. "////" is four 63s, 24 one bits, so "ffffff". "QUJDRA" is 6
  // characters, 36 bits, so it yields 4 whole bytes. A lone trailing character holds only 6 bits,
  // too few for a byte.
  const Case cases[] = {
      {"pad in fourth place ends decoding", "QQ==QUJD", "41"},
      {"pad in third place alone counts as zero", "QQ=AQUJD", "410000414243"},
      {"all pads", "====", "00"},
      {"spaces count as 63", "    ", "ffffff"},
      {"slashes are 63", "////", "ffffff"},
      {"line feed is not skipped", "QU\nD", "414fc3"},
      {"zero byte counts as 63", std::string("QU\0D", 4), "414fc3"},
      {"high bytes count as 63", "\x80\xff\xc3\xa9", "ffffff"},
      {"url-safe digits are not ours", "-_-_", "ffffff"},
      {"trailing three characters", "QUJDRA", "41424344"},
      {"trailing two characters", "QUJDRE", "41424344"},
      {"trailing three after full group", "QUJDREU", "4142434445"},
      {"trailing pad in third of three", "QUJDRE=", "41424344"},
      {"one trailing character yields nothing", "QUJDR", "414243"},
      {"one character alone", "Q", ""},
      {"empty", "", ""},
  };
  // Every case, however malformed, must return 0. The lenient decoder reports no error here; only
  // its output differs.
  for (const Case& c : cases) {
    std::string out = "junk";
    EXPECT_EQ(Base64Decode(c.text, out), 0);
    EXPECT_EQ(ToHex(out), c.hex) << c.name;
  }
}

}  // namespace
}  // namespace tovik
