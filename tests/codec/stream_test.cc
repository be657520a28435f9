// The codec's streaming forms against the string operations: fed in any
// pieces, they give the same bytes, and an inflater's output per call stays
// bounded however far the data expands.

#include <gtest/gtest.h>
#include <tovik/compression.h>
#include <tovik/sealing.h>
#include <tovik/status.h>
#include <tovik/stream.h>

#include <random>
#include <string>
#include <string_view>

namespace tovik {
namespace {

// Lengths on both sides of the 65520-byte pieces the sealer works in, and of
// the 87360-character pieces the opener works in.
const size_t kLengths[] = {0,     1,     23,    24,    25,
                           65519, 65520, 65521, 87361, 200003};
// Feeding sizes: odd small pieces, a size that straddles piece ends, all at
// once.
const size_t kFeeds[] = {7, 40000, SIZE_MAX};

std::string Text(size_t n, unsigned seed) {
  std::mt19937 random(seed);
  std::string text(n, '\0');
  // Few distinct bytes, so the text compresses.
  for (char& c : text) c = "abcd\n\0"[random() % 6];
  return text;
}

// Feed gives |in| to |update| in pieces of |feed| bytes.
template <typename Update>
void Feed(std::string_view in, size_t feed, Update update) {
  do {
    const size_t n = std::min(feed, in.size());
    update(in.substr(0, n));
    in.remove_prefix(n);
  } while (!in.empty());
}

TEST(Stream, SealAndOpenMatchTheStringOperations) {
  for (size_t n : kLengths) {
    const std::string text = Text(n, static_cast<unsigned>(n));
    std::string scratch = text, sealed, opened;
    EncryptText(scratch, sealed);
    // Characters outside the alphabet and an "=" that ends decoding early:
    // the opener must follow the lenient rules across piece ends.
    std::string damaged = sealed;
    if (damaged.size() > 70000) {
      damaged[3] = '*';
      damaged[70003] = '=';  // the fourth of a group: decoding ends
    }
    for (size_t feed : kFeeds) {
      SCOPED_TRACE(testing::Message() << "n=" << n << " feed=" << feed);
      TextSealer sealer;
      std::string out = "junk";
      Feed(text, feed, [&](std::string_view p) { sealer.Update(p, out); });
      sealer.Finish(out);
      EXPECT_EQ(out, "junk" + sealed);
      for (const std::string& s : {sealed, damaged}) {
        DecryptText(s, opened);
        TextOpener opener;
        out.clear();
        Feed(s, feed, [&](std::string_view p) { opener.Update(p, out); });
        opener.Finish(out);
        EXPECT_EQ(out, opened);
      }
    }
  }
}

TEST(Stream, DeflateAndInflateMatchTheStringOperations) {
  for (size_t n : kLengths) {
    const std::string text = Text(n, static_cast<unsigned>(n) + 1);
    for (int level : {-1, 1, 9}) {
      std::string compressed;
      const int status = CompressString(text, compressed, level);
      for (size_t feed : {size_t{4093}, SIZE_MAX}) {
        SCOPED_TRACE(testing::Message()
                     << "n=" << n << " level=" << level << " feed=" << feed);
        Deflater deflater(level);
        std::string out;
        Feed(text, feed, [&](std::string_view p) {
          EXPECT_EQ(deflater.Update(p, out), kStatusOk);
        });
        ASSERT_EQ(deflater.Finish(out), kStatusOk);
        EXPECT_EQ(deflater.total_in(), n);
        EXPECT_EQ(deflater.total_out(), out.size());
        // The string operation refuses streams longer than the text.
        if (status == kStatusOk)
          EXPECT_EQ(out, compressed);
        else
          EXPECT_GT(out.size(), n);

        Inflater inflater;
        std::string inflated;
        Feed(out, feed, [&](std::string_view p) {
          while (!p.empty() || !inflater.finished()) {
            size_t taken;
            const size_t before = inflated.size();
            ASSERT_EQ(inflater.Update(p, inflated, taken), kStatusOk);
            p.remove_prefix(taken);
            if (taken == 0 && inflated.size() == before) break;
          }
        });
        EXPECT_TRUE(inflater.finished());
        EXPECT_EQ(inflated, text);
      }
    }
  }
}

TEST(Stream, DeflaterFailsOnceItsLimitIsPassed) {
  const std::string text = Text(100000, 3);
  std::string whole;
  ASSERT_EQ(CompressString(text, whole, 9), kStatusOk);
  for (uint64_t limit : {uint64_t{0}, uint64_t{whole.size() - 1}}) {
    Deflater deflater(9, limit);
    std::string out;
    const int status = deflater.Update(text, out) == kStatusOk
                           ? deflater.Finish(out)
                           : kStatusCompressionFailed;
    EXPECT_EQ(status, kStatusCompressionFailed) << limit;
  }
  Deflater exact(9, whole.size());
  std::string out;
  EXPECT_EQ(exact.Update(text, out), kStatusOk);
  EXPECT_EQ(exact.Finish(out), kStatusOk);
  EXPECT_EQ(out, whole);
  std::string ignored;
  EXPECT_EQ(Deflater(10).Update("x", ignored), kStatusCompressionFailed);
}

TEST(Stream, InflaterOutputPerCallIsBounded) {
  // 16 MiB of zeros deflate to about 16 KiB: one Update call must not
  // inflate it all.
  const std::string zeros(size_t{16} << 20, '\0');
  std::string compressed;
  ASSERT_EQ(CompressString(zeros, compressed, 9), kStatusOk);
  Inflater inflater;
  std::string_view in = compressed;
  uint64_t total = 0;
  while (!inflater.finished()) {
    std::string out;
    size_t taken;
    ASSERT_EQ(inflater.Update(in, out, taken), kStatusOk);
    ASSERT_LE(out.size(), Inflater::kMaxUpdateOutput + (size_t{1} << 16));
    ASSERT_TRUE(taken != 0 || !out.empty() || inflater.finished());
    ASSERT_EQ(out.find_first_not_of('\0'), std::string::npos);
    total += out.size();
    in.remove_prefix(taken);
  }
  EXPECT_EQ(total, zeros.size());
  EXPECT_EQ(inflater.total_out(), zeros.size());
}

TEST(Stream, InflaterRefusesDamagedAndForeignData) {
  std::string compressed, out;
  ASSERT_EQ(CompressString(Text(5000, 9), compressed, 9), kStatusOk);
  struct Case {
    const char* name;
    std::string data;
    bool data_error;
  };
  std::string bad_check = compressed;
  bad_check.back() ^= 1;
  const Case cases[] = {
      {"bad header", "xy" + compressed, true},
      {"bad check", bad_check, true},
      {"preset dictionary", std::string("\x78\xbb\0\0\0\1", 6), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Inflater inflater;
    size_t taken;
    EXPECT_EQ(inflater.Update(c.data, out, taken), kStatusCompressionFailed);
    EXPECT_EQ(inflater.data_error(), c.data_error);
    EXPECT_FALSE(inflater.finished());
  }
}

}  // namespace
}  // namespace tovik
