// The value-returning layer: each function against the string operation it
// wraps, its empty result where that operation fails, and the field walk.

#include <gtest/gtest.h>
#include <tovik/compression.h>
#include <tovik/sealing.h>
#include <tovik/status.h>
#include <tovik/tovik.h>

#include <climits>
#include <cstdint>
#include <stdexcept>
#include <string>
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
