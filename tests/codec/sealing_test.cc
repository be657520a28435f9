// Sealing and opening: lengths and padding of the sealed text, the zero fill
// left on opening, and the ciphertext left in the input.

#include <gtest/gtest.h>
#include <tovik/base64.h>
#include <tovik/blowfish.h>
#include <tovik/sealing.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tovik {
namespace {

TEST(Sealing, SealedLengthAndPadding) {
  struct Case {
    size_t n, sealed_length, pads;
  };
  const Case cases[] = {{0, 0, 0},   {1, 12, 1},  {8, 12, 1},  {9, 24, 2},
                        {16, 24, 2}, {17, 32, 0}, {24, 32, 0}, {25, 44, 1},
                        {33, 56, 2}, {48, 64, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    std::string in(c.n, 'x'), out = "junk";
    EXPECT_EQ(EncryptText(in, out), 0);
    EXPECT_EQ(out.size(), c.sealed_length);
    const size_t last = out.find_last_not_of('=');
    EXPECT_EQ(out.empty() ? 0 : out.size() - 1 - last, c.pads);
  }
}

TEST(Sealing, InputKeepsTheRawCiphertext) {
  for (size_t n : {0, 5, 8, 13, 40}) {
    std::string text(n, 'q');
    std::string in = text, out;
    EncryptText(in, out);
    EXPECT_EQ(in.size(), (n + 7) / 8 * 8);
    std::string cipher, decoded;
    BlowfishEncryptString(text, cipher);
    EXPECT_EQ(in, cipher);
    Base64Decode(out, decoded);
    EXPECT_EQ(decoded, in);
  }
}

TEST(Sealing, OpeningLeavesTheZeroFill) {
  for (size_t n = 0; n <= 33; ++n) {
    SCOPED_TRACE(n);
    std::string text;
    for (size_t i = 0; i < n; ++i) text.push_back(static_cast<char>(0x80 + i));
    std::string in = text, sealed, opened = "junk";
    EncryptText(in, sealed);
    EXPECT_EQ(DecryptText(sealed, opened), 0);
    EXPECT_EQ(opened, text + std::string((8 - n % 8) % 8, '\0'));
  }
}

TEST(Sealing, ShortDecodedTextOpensToAWholeBlock) {
  std::string opened;
  DecryptText("QUJDREU=", opened);  // decodes to 5 bytes
  EXPECT_EQ(opened.size(), 8u);
}

TEST(Sealing, LineBreakInASealedTextSpoilsIt) {
  std::string in = "a text to seal, long enough for several groups", sealed;
  const std::string text = in;
  EncryptText(in, sealed);
  sealed = sealed.substr(0, 10) + "\n" + sealed.substr(10);
  std::string opened;
  DecryptText(sealed, opened);
  EXPECT_NE(opened.substr(0, text.size()), text);
}

// The appending forms give the bytes of EncryptText and DecryptText behind
// what the output held, at lengths around the pieces sealing works in.
TEST(Sealing, AppendingFormsMatchTheWholeForms) {
  std::vector<size_t> lengths;
  for (size_t n = 0; n <= 33; ++n) lengths.push_back(n);
  for (size_t base : {6144, 12288, 24 * 4096})
    for (size_t n = base - 9; n <= base + 9; ++n) lengths.push_back(n);
  const std::string kept = std::string("kept|\0\x01", 7);
  for (size_t n : lengths) {
    SCOPED_TRACE(n);
    std::string text(n, '\0');
    for (size_t i = 0; i < n; ++i) text[i] = static_cast<char>(i * 131 + 7);
    std::string scratch = text, sealed;
    EncryptText(scratch, sealed);

    std::string out = kept;
    EXPECT_EQ(EncryptTextAppend(text, out), 0);
    EXPECT_EQ(out, kept + sealed);
    // Foreign text opens by the same lenient rules as through DecryptText.
    for (const std::string& in : {sealed, sealed + "=x!", "\xff" + sealed}) {
      std::string whole;
      DecryptText(in, whole);
      out = kept;
      EXPECT_EQ(DecryptTextAppend(in, out), 0);
      EXPECT_EQ(out, kept + whole);
    }
  }
}

// |in| may be a view into |out| itself. The output is made exactly as long
// as it holds, so that appending moves it and a view that was not re-derived
// would read the freed buffer (which the sanitized build reports).
TEST(Sealing, AppendingFormsReadAViewIntoTheirOwnOutput) {
  using Append = int (*)(std::string_view, std::string&);
  const std::pair<const char*, Append> forms[] = {{"seal", EncryptTextAppend},
                                                  {"open", DecryptTextAppend}};
  for (size_t n : {size_t{12}, size_t{100}, size_t{3 * 6144 + 5}}) {
    std::string held(n, '\0');
    for (size_t i = 0; i < n; ++i)
      held[i] = static_cast<char>('A' + (i * 7) % 26);
    // Prefix, middle and the whole of what |out| holds.
    const std::pair<size_t, size_t> views[] = {
        {0, n / 2}, {n / 4, n / 2}, {0, n}};
    for (const auto& [name, append] : forms) {
      for (const auto& [offset, length] : views) {
        SCOPED_TRACE(std::string(name) + " n=" + std::to_string(n) + " at " +
                     std::to_string(offset) + "+" + std::to_string(length));
        std::string expected = held;
        append(held.substr(offset, length), expected);
        std::string out = held;
        out.shrink_to_fit();
        EXPECT_EQ(append(std::string_view(out).substr(offset, length), out), 0);
        EXPECT_EQ(out, expected);
      }
    }
  }
}

TEST(Sealing, TrimZeroFillTakesOnlyTheLastBlocksTail) {
  const std::pair<std::string, std::string> cases[] = {
      {std::string("hello\0\0\0", 8), "hello"},
      {std::string("12345678", 8), "12345678"},
      {std::string("a\0\0\0\0\0\0\0", 8), "a"},
      {std::string("\0\0\0\0\0\0\0\0", 8), std::string(1, '\0')},
      {std::string("12345678\0\0\0\0\0\0\0\0", 16),
       std::string("12345678\0", 9)},
      {std::string("a\0b\0\0\0\0\0", 8), std::string("a\0b", 3)},
      {"", ""},
  };
  for (auto [opened, expected] : cases) {
    TrimZeroFill(opened);
    EXPECT_EQ(opened, expected);
  }
}

}  // namespace
}  // namespace tovik
