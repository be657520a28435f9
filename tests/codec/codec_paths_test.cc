// Every codec path this machine runs against the portable one: random data of
// every length and start offset, through the cipher and both Base64
// directions, with junk around each output to catch stray writes.

#include <gtest/gtest.h>
#include <tovik/base64.h>
#include <tovik/blowfish.h>
#include <tovik/sealing.h>

#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "codec/base64_internal.h"
#include "codec/blowfish_internal.h"
#include "codec/dispatch.h"

namespace tovik {
namespace {

using internal::CodecPath;

constexpr size_t kMaxLength = 300;
constexpr size_t kOffsets = 16;
constexpr uint8_t kJunk = 0xa5;

// A buffer whose data starts at |offset| bytes into its allocation and ends
// exactly at its end, so that a memory checker sees any read past it.
class Placed {
 public:
  Placed(const uint8_t* bytes, size_t size, size_t offset)
      : storage_(new uint8_t[offset + size]), data_(storage_.get() + offset) {
    std::fill_n(storage_.get(), offset, kJunk);
    std::copy_n(bytes, size, data_);
  }
  uint8_t* data() { return data_; }

 private:
  std::unique_ptr<uint8_t[]> storage_;
  uint8_t* data_;
};

// An output area of |room| bytes at |offset|, with junk before and after.
struct Output {
  Output(size_t room, size_t offset)
      : bytes(offset + room + 32, kJunk), begin(offset), end(offset + room) {}
  uint8_t* data() { return bytes.data() + begin; }
  bool JunkIntact() const {
    for (size_t i = 0; i < bytes.size(); ++i) {
      if ((i < begin || i >= end) && bytes[i] != kJunk) return false;
    }
    return true;
  }
  std::vector<uint8_t> bytes;
  size_t begin, end;
};

std::vector<uint8_t> RandomBytes(std::mt19937& rng, size_t n) {
  std::vector<uint8_t> out(n);
  for (auto& b : out) b = static_cast<uint8_t>(rng());
  return out;
}

// Parameterised by path name, which also names the test cases.
class CodecPathTest : public ::testing::TestWithParam<std::string> {
 protected:
  const CodecPath& path() const {
    for (const CodecPath* p : internal::AvailableCodecPaths()) {
      if (GetParam() == p->name) return *p;
    }
    throw std::logic_error("no path " + GetParam());
  }
  const CodecPath& portable() const {
    return *internal::AvailableCodecPaths().front();
  }
};

TEST_P(CodecPathTest, BlowfishMatchesPortable) {
  std::mt19937 rng(7);
  const std::vector<uint8_t> key = RandomBytes(rng, 16);
  BlowfishContext context;
  BlowfishSetKey(context, key.data(), static_cast<int32_t>(key.size()));
  // Up to two steps of the widest vector loop (64 blocks) and a tail, so
  // that every way of splitting a run between the loops is met.
  for (size_t blocks = 0; blocks <= 2 * 64 + 16; ++blocks) {
    for (size_t offset = 0; offset < kOffsets; ++offset) {
      SCOPED_TRACE(testing::Message() << blocks << " blocks at " << offset);
      const std::vector<uint8_t> plain = RandomBytes(rng, 8 * blocks);
      for (int32_t mode : {kBlowfishEncipher, kBlowfishDecipher, 0}) {
        std::vector<uint8_t> expected = plain;
        portable().blowfish(context, expected.data(), blocks, mode);
        Output out(plain.size(), offset);
        std::copy(plain.begin(), plain.end(), out.data());
        path().blowfish(context, out.data(), blocks, mode);
        ASSERT_TRUE(std::equal(expected.begin(), expected.end(), out.data()))
            << "mode " << mode;
        ASSERT_TRUE(out.JunkIntact()) << "mode " << mode;
      }
    }
  }
}

TEST_P(CodecPathTest, Base64EncodeMatchesPortable) {
  std::mt19937 rng(11);
  for (size_t n = 0; n <= kMaxLength; ++n) {
    for (size_t offset = 0; offset < kOffsets; ++offset) {
      SCOPED_TRACE(testing::Message() << n << " bytes at " << offset);
      const std::vector<uint8_t> bytes = RandomBytes(rng, n);
      Placed in(bytes.data(), n, offset);
      const size_t room = (n + 2) / 3 * 4;
      std::string expected(room, '\0');
      ASSERT_EQ(portable().base64Encode(in.data(), n, expected.data()), room);
      Output out(room, offset);
      ASSERT_EQ(path().base64Encode(in.data(), n,
                                    reinterpret_cast<char*>(out.data())),
                room);
      ASSERT_EQ(std::string(reinterpret_cast<char*>(out.data()), room),
                expected);
      ASSERT_TRUE(out.JunkIntact());
    }
  }
}

// Texts of |m| characters: plain digits (with a short trailing group when m
// is not a multiple of 4), digits with stray bytes of any value among them,
// digits with "=" at random places, and well-formed padded text.
std::vector<std::string> DecodeInputs(std::mt19937& rng, size_t m) {
  auto digits = [&] {
    std::string s(m, '\0');
    for (auto& c : s) c = Base64Alphabet[rng() % 64];
    return s;
  };
  std::string stray = digits(), pads = digits(), padded = digits();
  for (auto& c : stray) {
    if (rng() % 16 == 0) c = static_cast<char>(rng());
  }
  for (size_t k = 0; m > 0 && k < 1 + m / 40; ++k) pads[rng() % m] = '=';
  // Ending in one or two pads where the text allows it.
  if (m % 4 == 0 && m > 0) {
    padded[m - 1] = '=';
    if (rng() % 2) padded[m - 2] = '=';
  }
  return {digits(), stray, pads, padded};
}

TEST_P(CodecPathTest, Base64DecodeMatchesPortable) {
  std::mt19937 rng(13);
  for (size_t m = 0; m <= kMaxLength; ++m) {
    for (size_t offset = 0; offset < kOffsets; ++offset) {
      for (const std::string& text : DecodeInputs(rng, m)) {
        SCOPED_TRACE(testing::Message()
                     << m << " characters at " << offset << ": " << text);
        Placed in(reinterpret_cast<const uint8_t*>(text.data()), m, offset);
        const char* chars = reinterpret_cast<const char*>(in.data());
        const size_t room = (m + 3) / 4 * 3;
        std::vector<uint8_t> expected(room);
        const size_t count = portable().base64Decode(chars, m, expected.data());
        expected.resize(count);
        Output out(room, offset);
        ASSERT_EQ(path().base64Decode(chars, m, out.data()), count);
        ASSERT_TRUE(std::equal(expected.begin(), expected.end(), out.data()));
        // Bytes past the count may be scratch, but never past the room.
        out.end = out.begin + room;
        ASSERT_TRUE(out.JunkIntact());
      }
    }
  }
}

// The string operations follow the chosen path: sealing and opening under it,
// whole or appending, give what they give under the portable one.
TEST_P(CodecPathTest, SealingFollowsTheChosenPath) {
  std::mt19937 rng(17);
  std::vector<std::string> plains;
  for (size_t n : {0, 1, 8, 100, 1000, 70000}) {
    const std::vector<uint8_t> bytes = RandomBytes(rng, n);
    plains.emplace_back(bytes.begin(), bytes.end());
  }
  auto seal_all = [&](const char* name) {
    EXPECT_TRUE(internal::UseCodecPath(name));
    std::vector<std::string> results;
    for (const std::string& plain : plains) {
      std::string in = plain, sealed = "junk", opened = "junk";
      EncryptText(in, sealed);
      DecryptText(sealed, opened);
      results.push_back(sealed);
      results.push_back(opened);
      std::string appended_sealed = "x", appended_opened = "x";
      EncryptTextAppend(plain, appended_sealed);
      DecryptTextAppend(sealed, appended_opened);
      results.push_back(appended_sealed);
      results.push_back(appended_opened);
    }
    return results;
  };
  const auto expected = seal_all("portable");
  const auto actual = seal_all(path().name);
  internal::UseCodecPath(internal::AvailableCodecPaths().back()->name);
  EXPECT_EQ(actual, expected);
}

std::vector<std::string> FastPaths() {
  std::vector<std::string> names;
  for (const CodecPath* p : internal::AvailableCodecPaths().subspan(1))
    names.emplace_back(p->name);
  return names;
}

INSTANTIATE_TEST_SUITE_P(Available, CodecPathTest,
                         ::testing::ValuesIn(FastPaths()),
                         [](const auto& info) { return info.param; });

TEST(CodecDispatch, PortableFirstAndUnknownNamesRefused) {
  const auto paths = internal::AvailableCodecPaths();
  EXPECT_STREQ(paths.front()->name, "portable");
  EXPECT_EQ(&internal::ActiveCodecPath(), paths.back());
  EXPECT_FALSE(internal::UseCodecPath("no such path"));
  EXPECT_EQ(&internal::ActiveCodecPath(), paths.back());
}

}  // namespace
}  // namespace tovik
