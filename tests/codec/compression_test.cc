// Compression: round trips checked against zlib itself, the inputs that do
// not compress into less room, cut and damaged streams, gzip members with
// every optional field, slices of a larger string, and the compressed sealing.

#include <gtest/gtest.h>
#include <tovik/base64.h>
#include <tovik/blowfish.h>
#include <tovik/compression.h>
#include <tovik/sealing.h>
#include <tovik/status.h>
#include <tovik/stream.h>
#include <zlib.h>

#include <climits>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "codec/zlib_internal.h"
#include "tests/support/zlib_fixtures.h"

namespace tovik {
namespace {

using test::GzipFields;
using test::GzipMember;
using test::RandomBytes;
using test::RawDeflate;
using test::Text;
using test::ZlibStream;

// kFailed is shorthand for the status that every failed compression, decompression or sealing
// returns in these tests.
constexpr int kFailed = kStatusCompressionFailed;

// This applies the zlib header rules. The low nibble of CMF must be 8 (deflate), the window field
// must be at most 7, and CMF * 256 + FLG must be a multiple of 31. For example, 0x78 0xda is
// 30938, which is 31 * 998. The check reads s[0] and s[1], so callers must pass at least two
// bytes.
bool IsZlibHeader(const std::string& s) {
  const unsigned cmf = static_cast<unsigned char>(s[0]);
  const unsigned flg = static_cast<unsigned char>(s[1]);
  return (cmf & 15) == 8 && (cmf >> 4) <= 7 && (cmf << 8 | flg) % 31 == 0;
}

struct Named {
  const char* name;
  std::string data;
};

TEST(CompressString, RoundTripsAtEveryLevel) {
  std::string with_zeros;
  // This input puts a 'z' at every multiple of 7 and zero bytes everywhere else.
  for (int i = 0; i < 4000; ++i) with_zeros.push_back(i % 7 ? '\0' : 'z');
  const Named inputs[] = {
      {"1000 letters a", std::string(1000, 'a')},
      {"text", Text(10000)},
      {"zero bytes among others", with_zeros},
      {"1 MiB of zero bytes", std::string(1 << 20, '\0')},
      {"3 MiB of text", Text(3 << 20)},
  };
  for (const Named& input : inputs) {
    // Level 0 stores the data, which never fits: see the next test.
    for (int level : {-1, 1, 2, 3, 4, 5, 6, 7, 8, 9}) {
      SCOPED_TRACE(std::string(input.name) + " at level " +
                   std::to_string(level));
      // Both outputs start as "junk", so a pass shows they are replaced, not appended to.
      std::string out = "junk", back = "junk";
      ASSERT_EQ(CompressString(input.data, out, level), kStatusOk);
      // A successful compression must be strictly smaller than its input. The next test shows what
      // happens when it cannot be.
      EXPECT_LT(out.size(), input.data.size());
      ASSERT_GE(out.size(), 2u);
      EXPECT_TRUE(IsZlibHeader(out));
      // zlib's own uncompress, given the known size, must accept the stream. This ties the output
      // to the standard format, not only to this library's own decoder.
      EXPECT_EQ(test::Uncompress(out, input.data.size()), input.data);
      EXPECT_EQ(DecompressString(out, back), kStatusOk);
      EXPECT_EQ(back, input.data);
    }
  }
}

TEST(CompressString, StrongestLevelStreamHeader) {
  std::string out;
  ASSERT_EQ(CompressString(std::string(1000, 'a'), out, 9), kStatusOk);
  EXPECT_LT(out.size(), 50u);
  // A zlib stream at level 9 opens with 0x78 0xda: CMF 0x78 for deflate with a 32 KiB window, then
  // FLG carrying the strongest-level field.
  EXPECT_EQ(out.substr(0, 2), "\x78\xda");
}

TEST(CompressString, FailsWhenTheStreamDoesNotFit) {
  struct Case {
    const char* name;
    std::string in;
    int level;
  };
  // Empty input, input that will not shrink, stored blocks at level 0, and levels outside -1 to 9
  // must all fail. Each failure empties |out|.
  std::vector<Case> cases = {
      {"empty", "", -1},
      {"empty", "", 9},
      {"one byte", "a", 9},
      {"incompressible", RandomBytes(4096), 9},
      {"incompressible", RandomBytes(100000), -1},
      {"stored blocks", std::string(1000, 'a'), 0},
      {"level too high", std::string(1000, 'a'), 10},
      {"level too low", std::string(1000, 'a'), -2},
  };
  // "hello" is too short to shrink at any level, so every level from -1 to 9 must fail on it.
  for (int level = -1; level <= 9; ++level)
    cases.push_back({"hello", "hello", level});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " at level " + std::to_string(c.level));
    const std::string in = c.in;
    std::string out = "junk";
    EXPECT_EQ(CompressString(in, out, c.level), kFailed);
    EXPECT_EQ(out, "");
    EXPECT_EQ(in, c.in);
  }
}

TEST(DecompressString, CompleteStreamsAndForeignData) {
  const std::string data = Text(5000);
  const std::string stream = ZlibStream(data);
  std::string dictionary_stream;
  {
    // A stream that needs a preset dictionary, which nothing here supplies.
    z_stream z{};
    // The stream carries zlib's preset-dictionary flag. Inflation stops to ask for the dictionary,
    // and DecompressString must then fail.
    ASSERT_EQ(deflateInit(&z, 9), Z_OK);
    ASSERT_EQ(
        deflateSetDictionary(&z, reinterpret_cast<const Bytef*>("the "), 4),
        Z_OK);
    // deflateBound gives the largest possible output, so one Z_FINISH call can finish the stream
    // and return Z_STREAM_END.
    dictionary_stream.resize(deflateBound(&z, data.size()));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(dictionary_stream.data());
    z.avail_out = static_cast<uInt>(dictionary_stream.size());
    ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    dictionary_stream.resize(z.total_out);
    deflateEnd(&z);
  }
  struct Case {
    const char* name;
    std::string in;
    int status;
    std::string out;
  };
  // Bytes after a complete zlib stream are ignored. Raw deflate data and gzip members are refused,
  // because DecompressString reads only zlib framing.
  std::vector<Case> cases = {
      {"empty", "", kStatusOk, ""},
      {"stream", stream, kStatusOk, data},
      {"stream, then other bytes", stream + "more bytes", kStatusOk, data},
      {"hello world!", "hello world!", kFailed, ""},
      {"raw deflate data", RawDeflate(data), kFailed, ""},
      {"gzip member", GzipMember(data, {}), kFailed, ""},
      {"preset dictionary", dictionary_stream, kFailed, ""},
  };
  // Zero bytes after a stream open the same as the bare stream. This matters because the
  // compressed sealing leaves such zero fill after its stream.
  for (int zeros = 1; zeros <= 8; ++zeros)
    cases.push_back({"stream, then zero fill",
                     stream + std::string(zeros, '\0'), kStatusOk, data});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out = "junk";
    EXPECT_EQ(DecompressString(c.in, out), c.status);
    EXPECT_EQ(out, c.out);
  }
}

// A stream that ends early, or whose Adler-32 check is wrong, is no success:
// every cut and every damaged check byte fails and leaves nothing behind.
TEST(DecompressString, CutOrDamagedStreamsFail) {
  const std::string data = Text(70000);
  const std::string stream = ZlibStream(data);
  // Every prefix from 1 byte to one byte short of the whole stream must fail and leave |out|
  // empty, even when most of the data was already inflated.
  for (size_t cut = 1; cut < stream.size(); ++cut) {
    SCOPED_TRACE("cut to " + std::to_string(cut));
    std::string out = "junk";
    ASSERT_EQ(DecompressString(stream.substr(0, cut), out), kFailed);
    ASSERT_EQ(out, "");
  }
  // The last four bytes are the Adler-32 check. Flipping the low bit of each one must fail.
  for (size_t i = stream.size() - 4; i < stream.size(); ++i) {
    SCOPED_TRACE("check byte " + std::to_string(i));
    std::string damaged = stream, out = "junk";
    damaged[i] ^= 1;
    EXPECT_EQ(DecompressString(damaged, out), kFailed);
    EXPECT_EQ(out, "");
  }
}

// Outputs around and far past the 16 KiB growth step, so the operation has
// to go on inflating after the last input byte was taken.
TEST(DecompressString, OutputsOfManyPasses) {
  const Named inputs[] = {
      {"16383 bytes", RandomBytes(16383)},
      {"16384 bytes", RandomBytes(16384)},
      {"16385 bytes", RandomBytes(16385)},
      {"three steps", RandomBytes(3 * 16384)},
      {"1 MiB and 7 bytes", RandomBytes((1 << 20) + 7)},
      {"32 MiB of zero bytes", std::string(32 << 20, '\0')},
  };
  for (const Named& input : inputs) {
    SCOPED_TRACE(input.name);
    const std::string stream = ZlibStream(input.data);
    std::string out;
    EXPECT_EQ(DecompressString(stream, out), kStatusOk);
    // Comparing with == keeps a failure from printing megabytes of output.
    EXPECT_TRUE(out == input.data);
  }
}

// The slice starts |offset| bytes into |in|. A |length| of 0 reads to the end, as the cases below
// rely on.
struct SliceCase {
  const char* name;
  std::string in;
  int offset, length;
  int status;
  std::string out;
};

void CheckSlices(const std::vector<SliceCase>& cases) {
  for (const SliceCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string in = c.in;
    std::string out = "junk";
    // Afterwards, |in| is compared with the case's copy to show the operation leaves its input
    // unchanged.
    EXPECT_EQ(DecompressSlice(in, out, c.offset, c.length), c.status);
    EXPECT_TRUE(out == c.out)
        << out.size() << " bytes, expected " << c.out.size();
    EXPECT_EQ(in, c.in);
  }
}

TEST(DecompressSlice, Framings) {
  const std::string data = Text(5000), other = Text(300);
  const std::string z = ZlibStream(data), raw = RawDeflate(data);
  ASSERT_FALSE(IsZlibHeader(raw));  // raw data must take the second attempt
  const std::string gzip = GzipMember(data, {});
  const int text_flag = 0x01;  // FTEXT, which says nothing to inflation
  // For zlib and raw framings, |length| bounds the read: the trailing "\x1f\x8b" past the raw
  // slice is never taken as gzip. gzip members ignore |length|, stop after the first member, and
  // ignore bytes that follow. test::Deflate with windowBits 31 (15 + 16) makes zlib itself write a
  // gzip wrapper.
  CheckSlices({
      {"zlib stream", z, 0, 0, kStatusOk, data},
      {"zlib stream after 5 other bytes", "12345" + z, 5, 0, kStatusOk, data},
      {"zlib stream, then other bytes", z + "more", 0, 0, kStatusOk, data},
      {"zlib stream within a length", "ab" + z + "cd", 2,
       static_cast<int>(z.size()), kStatusOk, data},
      {"raw deflate data", raw, 0, 0, kStatusOk, data},
      {"raw deflate data within a length", "xyz" + raw + "\x1f\x8b", 3,
       static_cast<int>(raw.size()), kStatusOk, data},
      {"gzip member made by zlib", test::Deflate(data, 31), 0, 0, kStatusOk,
       data},
      {"gzip member", gzip, 0, 0, kStatusOk, data},
      {"gzip FEXTRA", GzipMember(data, {.extra = true}), 0, 0, kStatusOk, data},
      {"gzip FNAME", GzipMember(data, {.name = true}), 0, 0, kStatusOk, data},
      {"gzip FCOMMENT", GzipMember(data, {.comment = true}), 0, 0, kStatusOk,
       data},
      {"gzip FHCRC", GzipMember(data, {.header_crc = true}), 0, 0, kStatusOk,
       data},
      {"gzip with every field",
       GzipMember(data, {true, true, true, true, text_flag}), 0, 0, kStatusOk,
       data},
      {"gzip at an offset", "four" + gzip, 4, 0, kStatusOk, data},
      {"gzip ignores the length", gzip, 0, 3, kStatusOk, data},
      {"gzip, first of two members", gzip + GzipMember(other, {}), 0, 0,
       kStatusOk, data},
      {"gzip, then other bytes", gzip + "more bytes", 0, 0, kStatusOk, data},
      {"gzip empty member", GzipMember("", {.name = true}), 0, 0, kStatusOk,
       ""},
      {"hello world!", "hello world!", 0, 0, kFailed, ""},
  });
}

// A gzip trailer that does not match what was inflated fails, but the bytes
// inflated stay in |out| as on every failure of this operation.
TEST(DecompressSlice, GzipTrailerMustMatch) {
  const std::string data = Text(5000);
  const uint32_t crc = test::Crc32(data);
  // The trailer's CRC-32 and size must both match what was inflated. Even an empty member fails
  // when its stated size is 1.
  CheckSlices({
      {"wrong CRC-32", GzipMember(data, {}, crc ^ 0x80000000u), 0, 0, kFailed,
       data},
      {"CRC-32 of other data", GzipMember(data, {}, test::Crc32("x")), 0, 0,
       kFailed, data},
      {"size one less", GzipMember(data, {}, -1, data.size() - 1), 0, 0,
       kFailed, data},
      {"size of an empty member", GzipMember("", {}, -1, 1), 0, 0, kFailed, ""},
  });
}

TEST(DecompressSlice, RangesAndShortGzipHeaders) {
  const std::string data = Text(500);
  const std::string z = ZlibStream(data);
  const int size = static_cast<int>(z.size());
  const std::string magic = "\x1f\x8b";
  // The 10-byte fixed gzip header: magic, method 8, flags 0, four zero time-stamp bytes, extra
  // flags 0 and OS 3.
  const std::string fixed =
      magic + std::string("\x08\x00\x00\x00\x00\x00\x00\x03", 8);
  // Byte 3 holds the flags: 2 is FHCRC, 4 is FEXTRA, 8 is FNAME and 16 is FCOMMENT.
  auto header = [&](char flags) {
    std::string h = fixed;
    h[3] = flags;
    return h;
  };
  const std::string trailer(8, '\0');
  // Offsets or lengths that reach outside the string fail before any inflation. The INT_MAX cases
  // cover sums that also exceed int's range. An offset exactly at the end leaves nothing to read.
  // Each short gzip case stops inside a field the reader still needs.
  CheckSlices({
      {"negative offset", z, -1, 0, kFailed, ""},
      {"negative length", z, 0, -1, kFailed, ""},
      {"offset past the end", z, size + 1, 0, kFailed, ""},
      {"offset far past the end", z, INT_MAX, 0, kFailed, ""},
      {"length past the end", z, 1, size, kFailed, ""},
      {"length far past the end", z, 1, INT_MAX, kFailed, ""},
      {"offset at the end", z, size, 0, kFailed, ""},
      {"one byte at the offset", z + "\x1f", size, 0, kFailed, ""},
      {"gzip magic only", magic, 0, 0, kFailed, ""},
      {"gzip fixed header cut", fixed.substr(0, 9), 0, 0, kFailed, ""},
      {"gzip without a trailer", fixed + std::string("\x03\x00", 2), 0, 0,
       kFailed, ""},
      {"gzip trailer cut", fixed + trailer.substr(1), 0, 0, kFailed, ""},
      {"FEXTRA length cut", header(4) + "\x05", 0, 0, kFailed, ""},
      {"FEXTRA past the end", header(4) + std::string("\xff\x00", 2) + trailer,
       0, 0, kFailed, ""},
      {"FNAME without its zero", header(8) + "name" + trailer, 0, 0, kFailed,
       ""},
      {"FCOMMENT without its zero", header(16) + "comment" + trailer, 0, 0,
       kFailed, ""},
      {"FHCRC cut", header(2) + "\x01", 0, 0, kFailed, ""},
      {"no room for the trailer after FNAME",
       header(8) + std::string("n\0", 2) + trailer.substr(1), 0, 0, kFailed,
       ""},
  });
}

// Damaged gzip headers, each with the problem the reader names, beside
// sound ones; the members are otherwise whole, so only the header refuses
// them.
struct HeaderCase {
  const char* name;
  std::string member;
  const char* problem;  // nullptr for a sound header
};

std::vector<HeaderCase> HeaderCases(const std::string& data) {
  const GzipFields every{true, true, true, true, 0};
  auto with = [](std::string member, size_t at, char byte) {
    member[at] = byte;
    return member;
  };
  const std::string plain = GzipMember(data, {});
  const std::string checked = GzipMember(data, {.header_crc = true});
  const std::string all = GzipMember(data, every);
  // Fixed fields, FEXTRA's length and data, FNAME, FCOMMENT: the header CRC
  // comes right after them.
  const size_t all_crc_at = 10 + 2 + 13 + 11 + 16;
  const uint32_t all_crc = test::Crc32(all.substr(0, all_crc_at));
  std::string high_half = all;
  // FHCRC is the low 16 bits of the header's CRC-32, stored low byte first. Writing the high 16
  // bits instead must fail.
  high_half[all_crc_at] = static_cast<char>(all_crc >> 16);
  high_half[all_crc_at + 1] = static_cast<char>(all_crc >> 24);
  const char* method = "its compression method is not deflate";
  const char* reserved = "it sets reserved flag bits";
  const char* crc = "its header CRC does not match";
  return {
      {"plain", plain, nullptr},
      {"FHCRC", checked, nullptr},
      {"every field", all, nullptr},
      {"FTEXT", GzipMember(data, {.ignored_flags = 1}), nullptr},
      {"method 7", with(plain, 2, 7), method},
      {"method 0", with(plain, 2, 0), method},
      {"method 136, 8 in its low bits", with(plain, 2, '\x88'), method},
      {"flag bit 5", GzipMember(data, {.ignored_flags = 0x20}), reserved},
      {"flag bit 6", GzipMember(data, {.ignored_flags = 0x40}), reserved},
      {"flag bit 7", GzipMember(data, {.name = true, .ignored_flags = 0x80}),
       reserved},
      {"FHCRC one bit off", with(checked, 10, checked[10] ^ 1), crc},
      {"FHCRC of another time stamp", with(checked, 4, '\x00'), crc},
      {"FHCRC after a changed name", with(all, 10 + 2 + 13, 'R'), crc},
      {"FHCRC after changed extra data", with(all, 12, 'Z'), crc},
      {"FHCRC from the CRC-32's high half", high_half, crc},
  };
}

TEST(DecompressSlice, DamagedGzipHeadersAreRefused) {
  const std::string data = Text(3000);
  // The two-byte prefix with offset 2 puts each member away from the start of its string.
  for (const HeaderCase& c : HeaderCases(data)) {
    SCOPED_TRACE(c.name);
    std::string out = "junk";
    EXPECT_EQ(DecompressSlice("ab" + c.member, out, 2, 0),
              c.problem ? kFailed : kStatusOk);
    EXPECT_TRUE(out == (c.problem ? "" : data));
  }
}

// The reader gives the same answer, and stops at the same byte, whatever
// pieces the header comes in; it never takes a byte of the deflate data.
TEST(GzipHeaderReader, ReadsAHeaderInPiecesOfAnySize) {
  using Progress = internal::GzipHeaderReader::Progress;
  const std::string data = Text(3000);
  // The deflate data plus the 8-byte trailer follow the header. Subtracting their size from each
  // member's size gives that member's header length.
  const size_t data_size = RawDeflate(data).size() + 8;
  for (const HeaderCase& c : HeaderCases(data)) {
    const size_t header_size = c.member.size() - data_size;
    for (size_t piece : {size_t{1}, size_t{2}, size_t{3}, size_t{7}, size_t{11},
                         c.member.size()}) {
      SCOPED_TRACE(std::string(c.name) + " in pieces of " +
                   std::to_string(piece));
      internal::GzipHeaderReader reader;
      Progress progress = Progress::kMore;
      size_t read = 0;
      // Pieces of 1, 2, 3, 7 and 11 bytes split each field at many points. While the reader
      // answers kMore it must take the whole piece; on kDone it takes only the header's own bytes.
      while (progress == Progress::kMore && read < c.member.size()) {
        size_t taken;
        const std::string_view next =
            std::string_view(c.member).substr(read, piece);
        progress = reader.Update(next, taken);
        if (progress == Progress::kMore) EXPECT_EQ(taken, next.size());
        read += taken;
      }
      if (c.problem == nullptr) {
        EXPECT_EQ(progress, Progress::kDone);
        EXPECT_EQ(read, header_size);
        EXPECT_EQ(reader.problem(), nullptr);
        size_t taken = 1;
        // Once done, the reader takes nothing more and stays done.
        EXPECT_EQ(reader.Update("more", taken), Progress::kDone);
        EXPECT_EQ(taken, 0u);
      } else {
        EXPECT_EQ(progress, Progress::kBad);
        // A bad header is refused before the reader has read past the header's end.
        EXPECT_LE(read, header_size);
        ASSERT_NE(reader.problem(), nullptr);
        EXPECT_STREQ(reader.problem(), c.problem);
      }
    }
  }
}

TEST(DecompressSlice, EveryCutOfAGzipMemberFails) {
  const std::string member =
      GzipMember(Text(2000), {true, true, true, true, 0});
  // Every prefix, including the empty one, must fail, since a member needs all of its header, data
  // and trailer.
  for (size_t cut = 0; cut < member.size(); ++cut) {
    SCOPED_TRACE("cut to " + std::to_string(cut));
    std::string out;
    ASSERT_EQ(DecompressSlice(member.substr(0, cut), out, 0, 0), kFailed);
  }
}

// A cut stream fails and leaves the bytes inflated so far, unlike
// DecompressString.
TEST(DecompressSlice, CutStreamKeepsWhatWasInflated) {
  // Random bytes barely compress, so half the stream still inflates to far more than one 16 KiB
  // growth step.
  const std::string data = RandomBytes(200000);
  const Named inputs[] = {
      {"zlib", ZlibStream(data)},
      {"raw", RawDeflate(data)},
  };
  for (const Named& input : inputs) {
    SCOPED_TRACE(input.name);
    std::string out;
    EXPECT_EQ(
        DecompressSlice(input.data.substr(0, input.data.size() / 2), out, 0, 0),
        kFailed);
    EXPECT_GT(out.size(), 16384u);
    EXPECT_LT(out.size(), data.size());
    // What remains is a true prefix of the data: more than one step, but less than the whole.
    EXPECT_TRUE(data.compare(0, out.size(), out) == 0);
  }
}

TEST(DecompressSlice, OutputsOfManyPasses) {
  const Named inputs[] = {
      {"16384 bytes", RandomBytes(16384)},
      // Raw data whose last input byte is taken while output is still due.
      {"16460 zero bytes", std::string(16460, '\0')},
      {"1 MiB and 7 bytes", RandomBytes((1 << 20) + 7)},
      {"32 MiB of zero bytes", std::string(32 << 20, '\0')},
  };
  for (const Named& input : inputs) {
    const Named framings[] = {
        {"zlib", ZlibStream(input.data)},
        {"raw", RawDeflate(input.data)},
        {"gzip", GzipMember(input.data, {.name = true})},
    };
    for (const Named& framing : framings) {
      SCOPED_TRACE(std::string(input.name) + ", " + framing.name);
      std::string out;
      EXPECT_EQ(DecompressSlice(framing.data, out, 0, 0), kStatusOk);
      EXPECT_TRUE(out == input.data);
    }
  }
}

// Every decompressing operation under a limit: exactly the output's size
// opens, one byte less is kStatusTooLarge with |out| emptied, also where the
// output ends on a boundary of the inflater's pieces or the limit falls
// inside the last of them. A damaged stream under its limit still fails as
// damaged.
TEST(Decompression, KeepsToItsLimit) {
  // Sizes fall below, at, just past and well past the inflater's piece size, so the limit is met
  // at each kind of boundary.
  constexpr size_t kPiece = Inflater::kMaxUpdateOutput;
  for (size_t size :
       {size_t{1000}, kPiece, kPiece + 1, 4 * kPiece - 1, size_t{3} << 20}) {
    const std::string data = Text(size);
    // The sealing overwrites its input with ciphertext, so it gets a copy.
    std::string sealing_in = data, sealed;
    ASSERT_EQ(EncryptCompressedText(sealing_in, sealed), kStatusOk);
    const std::string stream = ZlibStream(data);
    using Run = std::function<int(std::string&, size_t)>;
    const std::pair<const char*, Run> operations[] = {
        {"DecompressString",
         [&](std::string& out, size_t limit) {
           return DecompressString(stream, out, limit);
         }},
        {"DecompressSlice, zlib",
         [&](std::string& out, size_t limit) {
           return DecompressSlice(stream, out, 0, 0, limit);
         }},
        {"DecompressSlice, raw",
         [&, raw = RawDeflate(data)](std::string& out, size_t limit) {
           return DecompressSlice(raw, out, 0, 0, limit);
         }},
        {"DecompressSlice, gzip",
         [&, gzip = GzipMember(data, {.name = true})](std::string& out,
                                                      size_t limit) {
           return DecompressSlice(gzip, out, 0, 0, limit);
         }},
        {"DecryptCompressedText",
         [&](std::string& out, size_t limit) {
           // Each run opens a fresh copy, because opening leaves the deciphered stream in its
           // input.
           std::string in = sealed;
           return DecryptCompressedText(in, out, limit);
         }},
    };
    for (const auto& [name, run] : operations) {
      SCOPED_TRACE(std::string(name) + ", " + std::to_string(size) + " bytes");
      std::string out = "junk";
      EXPECT_EQ(run(out, size), kStatusOk);
      EXPECT_TRUE(out == data);
      // For 1000 bytes, the limits are 999, 500 and 0. Each must give kStatusTooLarge and an empty
      // |out|.
      for (size_t limit : {size - 1, size / 2, size_t{0}}) {
        out = "junk";
        EXPECT_EQ(run(out, limit), kStatusTooLarge) << "limit " << limit;
        EXPECT_EQ(out, "");
      }
    }
  }
  std::string out;
  // A 1000-byte cut of a longer stream, under a 1 MiB limit it never reaches, fails as damaged
  // rather than as too large.
  const std::string cut = ZlibStream(Text(100000)).substr(0, 1000);
  EXPECT_EQ(DecompressString(cut, out, 1 << 20), kFailed);
  EXPECT_EQ(DecompressSlice(cut, out, 0, 0, 1 << 20), kFailed);
}

TEST(CompressedSealing, RoundTrip) {
  std::vector<std::string> texts = {
      std::string(1000, 'a'),
      std::string("ends in zero bytes ") + std::string(200, '\0'),
      Text(1 << 20)};
  // Texts whose streams end at every offset within a cipher block.
  std::set<size_t> fills;
  // The 80 texts run from 200 to 595 bytes. Only those that compress count, and together their
  // stream sizes must cover every remainder modulo 8, so the zero fill takes every length from 0
  // to 7.
  for (size_t n = 200; n < 600; n += 5) {
    texts.push_back(Text(n));
    std::string stream;
    if (CompressString(texts.back(), stream, 9) == kStatusOk)
      fills.insert(stream.size() % 8);
  }
  EXPECT_EQ(fills.size(), 8u);

  for (const std::string& text : texts) {
    SCOPED_TRACE(text.size());
    std::string in = text, sealed = "junk";
    ASSERT_EQ(EncryptCompressedText(in, sealed), kStatusOk);
    // |in| holds the ciphertext of the level-9 stream; |sealed| its Base64.
    std::string stream, ciphertext, decoded;
    ASSERT_EQ(CompressString(text, stream, 9), kStatusOk);
    BlowfishEncryptString(stream, ciphertext);
    EXPECT_EQ(in, ciphertext);
    EXPECT_EQ(in.size() % 8, 0u);
    // The Base64 text holds every ciphertext byte. For example, 16 bytes give (16 + 2) / 3 * 4 =
    // 24 characters.
    EXPECT_EQ(sealed.size(), (in.size() + 2) / 3 * 4);
    Base64Decode(sealed, decoded);
    EXPECT_EQ(decoded, in);

    std::string opened = "junk";
    ASSERT_EQ(DecryptCompressedText(sealed, opened), kStatusOk);
    EXPECT_TRUE(opened == text);
    // The deciphered stream and its zero fill are left in the input.
    EXPECT_EQ(sealed, stream + std::string(in.size() - stream.size(), '\0'));
  }
}

TEST(CompressedSealing, Failures) {
  {
    std::string in = "hello", out = "junk";
    // "hello" does not compress, so the sealing fails, leaves its input unchanged and empties
    // |out|.
    EXPECT_EQ(EncryptCompressedText(in, out), kFailed);
    EXPECT_EQ(out, "");
    EXPECT_EQ(in, "hello");
  }
  {
    std::string in, out = "junk";
    // An empty sealed text opens to empty text with success.
    EXPECT_EQ(DecryptCompressedText(in, out), kStatusOk);
    EXPECT_EQ(out, "");
  }
  const std::string text(1000, 'a');
  std::string in = text, sealed, plain_in = text, plain_sealed;
  ASSERT_EQ(EncryptCompressedText(in, sealed), kStatusOk);
  EncryptText(plain_in, plain_sealed);
  std::string damaged = sealed;
  // Changing the first character alters the first cipher block, and with it the start of the
  // deciphered zlib stream.
  damaged[0] = damaged[0] == 'A' ? 'B' : 'A';
  const Named cases[] = {
      {"sealed without compression", plain_sealed},
      {"first character changed", damaged},
      {"last block missing", sealed.substr(0, sealed.size() - 12)},
  };
  for (const Named& c : cases) {
    SCOPED_TRACE(c.name);
    std::string sealed_in = c.data, out = "junk", deciphered;
    EXPECT_EQ(DecryptCompressedText(sealed_in, out), kFailed);
    EXPECT_EQ(out, "");
    // Even on failure, the input is left holding the deciphered bytes, the same bytes DecryptText
    // gives.
    DecryptText(c.data, deciphered);
    EXPECT_EQ(sealed_in, deciphered);
  }
}

}  // namespace
}  // namespace tovik
