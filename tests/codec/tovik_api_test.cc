// The value-returning layer: each function against the string operation it
// wraps, its empty result where that operation fails, and the field walk.

#include <gtest/gtest.h>
#include <tovik/compression.h>
#include <tovik/sealing.h>
#include <tovik/status.h>
#include <tovik/tovik.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/zlib_fixtures.h"

namespace tovik {
namespace {

using test::GzipMember;
using test::RandomBytes;
using test::Text;
using test::ZlibStream;

TEST(TovikApi, SealAndOpenMatchTheStringOperations) {
  for (const std::string& text :
       {std::string(), std::string("hello"), std::string("12345678"),
        std::string("a\0b", 3), Text(1000), RandomBytes(77)}) {
    SCOPED_TRACE(text.size());
    std::string scratch = text, sealed, opened;
    EncryptText(scratch, sealed);
    EXPECT_EQ(Seal(text), sealed);
    DecryptText(sealed, opened);
    TrimZeroFill(opened);
    EXPECT_EQ(Open(sealed), opened);
  }
  EXPECT_EQ(Open(Seal("hello")), "hello");
  // The zero fill goes, and with it zero bytes that ended the text.
  EXPECT_EQ(Open(Seal(std::string("ab\0\0", 4))), "ab");
}

TEST(TovikApi, OpenDropsAtMostSevenTrailingZeroBytes) {
  // Only the zero bytes in the last block can be fill.
  EXPECT_EQ(Open(Seal(std::string(8, '\0'))), std::string(1, '\0'));
  EXPECT_EQ(Open(Seal(std::string("abc") + std::string(9, '\0'))),
            std::string("abc") + std::string(6, '\0'));
  EXPECT_EQ(Open(Seal(std::string(3, '\0'))), std::string(1, '\0'));
}

// A text that went through an ordinary Base64 tool (GNU base64 wraps at 76
// columns) or was damaged on the way.
std::string Wrapped(const std::string& sealed, size_t columns) {
  std::string out;
  for (size_t i = 0; i < sealed.size(); i += columns)
    out += sealed.substr(i, columns) + "\n";
  return out;
}

TEST(TovikApi, OpenStrictRefusesWhatSealingNeverWrites) {
  const std::string long_text = Seal(Text(100));   // 104 bytes, 140 characters
  const std::string one_block = Seal("12345678");  // "...=": 11 digits
  ASSERT_EQ(one_block.size(), 12u);
  ASSERT_EQ(one_block.back(), '=');
  std::string stray_bits = one_block;
  // The 11th digit carries 2 bits no byte uses: "B" and "C" each set one.
  stray_bits[10] = stray_bits[10] == 'B' ? 'C' : 'B';
  const struct {
    const char* name;
    std::string sealed;
    const char* reason;
  } cases[] = {
      {"wrapped at 76 columns", Wrapped(long_text, 76), "line break"},
      {"wrapped at 16 columns", Wrapped(one_block, 16), "line break"},
      {"CRLF at the end", long_text + "\r\n", "line break"},
      {"space inside", "VFOp pHCOAxU=", "outside the Base64 alphabet"},
      {"URL-safe digit", "-" + long_text.substr(1), "outside the Base64"},
      {"byte above 127", "\xc3" + long_text.substr(1), "outside the Base64"},
      {"zero byte", std::string("AAAA\0AAA", 8), "outside the Base64"},
      {"= inside", "AAA=" + one_block, "before its end"},
      {"three =", one_block.substr(0, 9) + "===", "more than two"},
      {"one character short", long_text.substr(0, long_text.size() - 1),
       "multiple of 4"},
      {"padding dropped", one_block.substr(0, 11), "multiple of 4"},
      {"3 bytes", "AAAA", "whole number of 8-byte blocks"},
      {"two = where one belongs",
       one_block.substr(0, 10) + "==", "whole number of 8-byte blocks"},
      {"12 bytes", Seal("12345678").substr(0, 8) + "AAAAAAAA",
       "whole number of 8-byte blocks"},
      {"unused bits set", stray_bits, "unused bits"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const char* problem = SealedTextProblem(c.sealed);
    ASSERT_NE(problem, nullptr);
    EXPECT_NE(std::string(problem).find(c.reason), std::string::npos)
        << problem;
    try {
      OpenStrict(c.sealed);
      ADD_FAILURE() << "opened";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(problem), std::string::npos)
          << e.what();
    }
  }
}

TEST(TovikApi, OpenStrictOpensEverySealedTextAsOpenDoes) {
  const Key other(std::string_view("another key", 11));
  for (size_t n = 0; n <= 50; ++n) {
    const std::string text = RandomBytes(n) + "x";  // no zero fill to lose
    for (const Key* key : {&Key::Builtin(), &other}) {
      SCOPED_TRACE(n);
      const std::string sealed = Seal(text, *key);
      EXPECT_EQ(SealedTextProblem(sealed), nullptr);
      EXPECT_EQ(OpenStrict(sealed, *key), text);
    }
  }
  EXPECT_EQ(OpenStrict(""), "");
}

TEST(TovikApi, CompressedSealingIsEmptyWhereTheOperationFails) {
  const std::string long_text = Text(2000);
  const std::optional<std::string> sealed = SealCompressed(long_text);
  ASSERT_TRUE(sealed.has_value());
  std::string scratch = long_text, expected;
  ASSERT_EQ(EncryptCompressedText(scratch, expected), kStatusOk);
  EXPECT_EQ(*sealed, expected);
  EXPECT_EQ(OpenCompressed(*sealed), long_text);

  // Too short or random to compress into less room.
  EXPECT_EQ(SealCompressed(""), std::nullopt);
  EXPECT_EQ(SealCompressed("abc"), std::nullopt);
  EXPECT_EQ(SealCompressed(RandomBytes(500)), std::nullopt);
  // Sealed without compression, or cut: no complete stream inside.
  EXPECT_EQ(OpenCompressed(Seal(long_text)), std::nullopt);
  EXPECT_EQ(OpenCompressed(sealed->substr(0, sealed->size() / 2)),
            std::nullopt);
  EXPECT_EQ(OpenCompressed(""), std::string());
}

TEST(TovikApi, InflateAndInflateAt) {
  const std::string text = Text(3000);
  const std::string stream = ZlibStream(text);
  EXPECT_EQ(Inflate(stream), text);
  EXPECT_EQ(Inflate(stream + "trailing"), text);
  EXPECT_EQ(Inflate(""), std::string());
  EXPECT_EQ(Inflate(stream.substr(0, stream.size() - 1)), std::nullopt);
  EXPECT_EQ(Inflate("not a stream"), std::nullopt);

  const std::string gzip = GzipMember(text, {});
  EXPECT_EQ(InflateAt("xyz" + gzip, 3), text);
  EXPECT_EQ(InflateAt("xyz" + stream + "tail", 3, stream.size()), text);
  EXPECT_EQ(InflateAt(stream, stream.size() + 1), std::nullopt);
  EXPECT_EQ(InflateAt(stream, 0, stream.size() + 1), std::nullopt);
  // Past the int range of the operation beneath: refused, not truncated
  // into a different offset (2^32 would become 0).
  EXPECT_EQ(InflateAt(stream, size_t{INT_MAX} + 1), std::nullopt);
  EXPECT_EQ(InflateAt(stream, 0, size_t{INT_MAX} + 1), std::nullopt);
  if constexpr (sizeof(size_t) > 4) {
    const uint64_t wraps_to_zero = uint64_t{1} << 32;
    EXPECT_EQ(InflateAt(stream, wraps_to_zero), std::nullopt);
    EXPECT_EQ(InflateAt(stream, 0, wraps_to_zero + stream.size()),
              std::nullopt);
  }
}

// Each inflating form under a limit: the output of 10 MiB that the ~10 KB
// fixtures expand to opens at exactly its size and above, and gives nothing
// one byte below, in every framing, the second attempt of InflateAt included.
TEST(TovikApi, InflatingFormsKeepToTheirLimit) {
  const size_t size = size_t{10} << 20;
  const std::string zeros(size, '\0');
  const std::string stream = ZlibStream(zeros);
  const std::string raw = test::RawDeflate(zeros);
  const std::string gzip = GzipMember(zeros, {});
  const std::optional<std::string> sealed = SealCompressed(zeros);
  ASSERT_TRUE(sealed.has_value());
  ASSERT_LT(sealed->size(), size / 500);  // the fault is the expansion
  const Key key("a key of its own");
  const std::optional<std::string> sealed_under_key =
      SealCompressed(zeros, key);
  ASSERT_TRUE(sealed_under_key.has_value());

  struct Form {
    const char* name;
    std::function<std::optional<std::string>(size_t)> inflate;
  };
  const Form forms[] = {
      {"Inflate", [&](size_t limit) { return Inflate(stream, limit); }},
      {"InflateAt, zlib",
       [&](size_t limit) { return InflateAt("ab" + stream, 2, 0, limit); }},
      {"InflateAt, raw deflate",
       [&](size_t limit) { return InflateAt(raw, 0, 0, limit); }},
      {"InflateAt, gzip",
       [&](size_t limit) { return InflateAt(gzip, 0, 0, limit); }},
      {"OpenCompressed",
       [&](size_t limit) {
         return OpenCompressed(*sealed, Key::Builtin(), limit);
       }},
      {"OpenCompressed under a Key",
       [&](size_t limit) {
         return OpenCompressed(*sealed_under_key, key, limit);
       }},
  };
  for (const Form& form : forms) {
    SCOPED_TRACE(form.name);
    EXPECT_EQ(form.inflate(size), zeros);
    EXPECT_EQ(form.inflate(size + 1), zeros);
    EXPECT_EQ(form.inflate(kDefaultMaxInflated), zeros);
    EXPECT_EQ(form.inflate(kNoInflateLimit), zeros);
    for (size_t limit : {size - 1, size / 2, size_t{1}, size_t{0}}) {
      SCOPED_TRACE(limit);
      EXPECT_EQ(form.inflate(limit), std::nullopt);
    }
  }
  // The defaults are far above the fixture, and nothing inflates to nothing
  // under any limit.
  EXPECT_EQ(Inflate(stream), zeros);
  EXPECT_EQ(InflateAt(gzip, 0), zeros);
  EXPECT_EQ(OpenCompressed(*sealed), zeros);
  EXPECT_EQ(Inflate("", 0), std::string());
  EXPECT_EQ(Inflate(ZlibStream(""), 0), std::string());
  EXPECT_EQ(OpenCompressed("", Key::Builtin(), 0), std::string());
}

TEST(TovikApi, FieldsWalksTheWholeText) {
  using Views = std::vector<std::string_view>;
  struct Case {
    const char* name;
    std::string text, first, second;
    Views fields;
  };
  const Case cases[] = {
      {"three fields, one empty",
       "a<x>1</x><x></x>b<x>22</x>c",
       "<x>",
       "</x>",
       {"1", "", "22"}},
      {"unclosed last field", "<x>1</x><x>2", "<x>", "</x>", {"1"}},
      {"no first marker", "plain text", "<x>", "</x>", {}},
      {"same marker both ends", "|a|b|c|", "|", "|", {"a", "c"}},
      {"zero byte inside a field",
       std::string("[a\0b]", 5),
       "[",
       "]",
       {std::string_view("a\0b", 3)}},
      {"empty first marker", "<x>1</x>", "", "</x>", {}},
      {"empty second marker", "<x>1</x>", "<x>", "", {}},
      {"marker holding a zero byte",
       std::string("<\0>1</x>", 8),
       std::string("<\0>", 3),
       "</x>",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Views fields = Fields(c.text, c.first, c.second);
    EXPECT_EQ(fields, c.fields);
    // The views point into the caller's text.
    for (std::string_view field : fields) {
      EXPECT_GE(field.data(), c.text.data());
      EXPECT_LE(field.data() + field.size(), c.text.data() + c.text.size());
    }
  }
}

TEST(TovikApi, FieldsRefusesTextsBeyondTheScannersCount) {
  if (sizeof(size_t) < 8) GTEST_SKIP() << "needs a 64-bit address space";
  // A view over memory that is never read: the length is refused first.
  static const char byte = 0;
  const std::string_view huge(&byte, size_t{INT32_MAX} + 1);
  EXPECT_THROW(Fields(huge, "<", ">"), std::length_error);
}

}  // namespace
}  // namespace tovik
