// The tovik command's compression subcommands, run as a process: bytes through
// standard input and output, exit status, and nothing on standard output when
// a command fails.

#include <gtest/gtest.h>
#include <tovik/compression.h>
#include <tovik/status.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>

#include "tests/support/command_runner.h"
#include "tests/support/zlib_fixtures.h"

namespace tovik {
namespace {

using test::GzipMember;
using test::Text;
using test::ZlibStream;

using test::Finished;

// RunTovik runs `tovik ARGS` with |input| on standard input.
Finished RunTovik(const std::string& args, const std::string& input) {
  return test::RunCommand(test::Words(args), input);
}

TEST(CompressCommands, DeflateThenInflate) {
  const std::string text = Text(100000);
  for (const char* level : {"", "--level 1", "--level 9"}) {
    SCOPED_TRACE(level);
    const Finished deflated = RunTovik(std::string("deflate ") + level, text);
    ASSERT_EQ(deflated.exit_code, 0) << deflated.err;
    EXPECT_LT(deflated.out.size(), text.size());
    EXPECT_EQ(test::Uncompress(deflated.out, text.size()), text);
    const Finished inflated = RunTovik("inflate", deflated.out);
    EXPECT_EQ(inflated.exit_code, 0) << inflated.err;
    EXPECT_TRUE(inflated.out == text);
  }
}

TEST(CompressCommands, InflateFramingsAndSlices) {
  const std::string text = Text(40000);
  const std::string z = ZlibStream(text);
  const struct {
    std::string args, input;
  } cases[] = {
      {"inflate", GzipMember(text, {true, true, true, true, 0})},
      {"inflate", test::RawDeflate(text)},
      {"inflate --offset 4", "junk" + GzipMember(text, {.name = true})},
      {"inflate --offset 2 --length " + std::to_string(z.size()),
       "ab" + z + "\x1f\x8b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const Finished run = RunTovik(c.args, c.input);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(run.out == text);
  }
}

TEST(CompressCommands, FailuresWriteNothing) {
  const std::string text = Text(40000);
  const std::string z = ZlibStream(text);
  const struct {
    std::string args, input;
    int exit_code;
  } cases[] = {
      {"deflate", "hello", 1},
      {"deflate", "", 1},
      {"deflate --level 10", text, 2},
      {"inflate", "hello world!", 1},
      // The operation keeps a partial result here; the command drops it.
      {"inflate", z.substr(0, z.size() / 2), 1},
      {"inflate", GzipMember(text, {}, test::Crc32(text) ^ 1), 1},
      {"inflate --offset 100", "short", 1},
      {"inflate --length 10", "short", 1},
      {"inflate --offset -1", z, 2},
      {"seal --compress", "hello", 1},
      {"open --compress", "not a sealed text", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const Finished run = RunTovik(c.args, c.input);
    EXPECT_EQ(run.exit_code, c.exit_code);
    EXPECT_TRUE(run.out.empty()) << run.out.size() << " bytes written";
    EXPECT_NE(run.err, "");
  }
}

// --offset and --length count in 64 bits, as the input is skipped by reading
// it: a value past 2^31-1 is taken as given (past the end of this short input,
// the failure then says so, with the value), up to 2^63-1; anything else is a
// usage error.
TEST(CompressCommands, InflateRangeIn64Bits) {
  const std::string z = ZlibStream(Text(1000));
  const struct {
    std::string args;
    int exit_code;
    std::string said;
  } cases[] = {
      {"inflate --offset 2147483648", 1,
       "--offset 2147483648 and --length 0 reach past the end of the input "
       "(" +
           std::to_string(z.size()) + " bytes)"},
      // 2^32: the offset must not wrap to 0, where the stream would decode.
      {"inflate --offset 4294967296", 1, "--offset 4294967296 "},
      {"inflate --length 9223372036854775807", 1,
       "--length 9223372036854775807 reach past the end"},
      {"inflate --offset 9223372036854775807 --length 9223372036854775807", 1,
       "--offset 9223372036854775807 and --length 9223372036854775807 reach "
       "past the end"},
      {"inflate --offset 9223372036854775808", 2, "9223372036854775808"},
      {"inflate --offset -1", 2, "-1"},
      {"inflate --length -5", 2, "-5"},
      {"inflate --offset ten", 2, "ten"},
      {"inflate --offset 1.5", 2, "1.5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const Finished run = RunTovik(c.args, z);
    EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out.size() << " bytes written";
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
  }
}

TEST(CompressCommands, CompressedSealing) {
  const std::string text = std::string(1000, 'a') + std::string(3, '\0');
  const Finished sealed = RunTovik("seal --compress", text);
  ASSERT_EQ(sealed.exit_code, 0) << sealed.err;
  std::string in = text, expected;
  ASSERT_EQ(EncryptCompressedText(in, expected), kStatusOk);
  EXPECT_EQ(sealed.out, expected + "\n");

  // The zero bytes at the end of the text come back too.
  const Finished opened = RunTovik("open --compress", sealed.out);
  EXPECT_EQ(opened.exit_code, 0) << opened.err;
  EXPECT_EQ(opened.out, text);

  const Finished refused = RunTovik("seal --compress", "hello");
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_NE(refused.err.find("tovik seal`"), std::string::npos) << refused.err;
  const Finished plain = RunTovik("seal", "hello");
  const Finished not_compressed = RunTovik("open --compress", plain.out);
  EXPECT_EQ(not_compressed.exit_code, 1);
  EXPECT_EQ(not_compressed.out, "");
}

TEST(CompressCommands, LateFailuresSayToDiscardTheOutput) {
  // The commands stream: past the first 4 MiB of output, a failure that only
  // the end of the input shows comes after output went out. It must still
  // fail, and say that the bytes written are to be discarded.
  std::mt19937 random(7);
  std::string noise(6 << 20, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  const std::string zeros(24 << 20, '\0');
  const std::string z = ZlibStream(zeros);
  std::string scratch = zeros, sealed;
  ASSERT_EQ(EncryptCompressedText(scratch, sealed), kStatusOk);
  const struct {
    std::string args, input;
  } cases[] = {
      {"deflate", noise},
      {"seal --compress", noise},
      {"inflate", z.substr(0, z.size() / 2)},
      {"inflate --offset 4 --length " + std::to_string(z.size() + 1),
       "junk" + z},
      {"open --compress", sealed.substr(0, sealed.size() / 2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const Finished run = RunTovik(c.args, c.input);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_GT(run.out.size(), size_t{4} << 20);
    EXPECT_NE(run.err.find("discard them"), std::string::npos) << run.err;
  }
}

// GzipCommand is |text| compressed by the system's gzip command: one member,
// as gzip writes it.
std::string GzipCommand(const std::string& text) {
  std::string path = ::testing::TempDir() + "tovik_gzip_XXXXXX";
  const int fd = mkstemp(path.data());
  EXPECT_GE(fd, 0) << path;
  if (fd < 0) return {};
  close(fd);
  std::ofstream(path, std::ios::binary) << text;
  std::string member;
  if (FILE* gzip = popen(("gzip -cn < " + path).c_str(), "r")) {
    char buffer[1 << 16];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, gzip)) > 0)
      member.append(buffer, got);
    EXPECT_EQ(pclose(gzip), 0) << "gzip failed";
  }
  unlink(path.c_str());
  EXPECT_FALSE(member.empty()) << "no output from gzip";
  return member;
}

// Members written one after another (concatenated files, rotated logs)
// inflate to their texts one after another; bytes after a member that do not
// start another are an error, not data to pass over.
TEST(CompressCommands, InflateGzipMembersInTurn) {
  // The first member does not compress: it spans several of the pieces the
  // command reads, so members meet inside a piece and across two.
  std::mt19937 random(3);
  std::string first(150000, '\0');
  for (char& c : first) c = static_cast<char>(random());
  const std::string second = "second\n";
  const std::string a = GzipCommand(first), b = GzipCommand(second);
  ASSERT_FALSE(a.empty());
  ASSERT_FALSE(b.empty());
  const struct {
    std::string args, input;
    int exit_code;
    std::string out;
  } cases[] = {
      {"inflate", a + b, 0, first + second},
      {"inflate", b + a + b, 0, second + first + second},
      {"inflate --offset 4", "junk" + b + b, 0, second + second},
      {"inflate", a + "junk", 1, ""},
      {"inflate", b + std::string(8, '\0'), 1, ""},
      {"inflate", a + b.substr(0, b.size() - 3), 1, ""},
      {"inflate", a + "\x1f", 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args + ", " + std::to_string(c.input.size()) + " bytes");
    const Finished run = RunTovik(c.args, c.input);
    EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
    EXPECT_TRUE(run.out == c.out) << run.out.size() << " bytes written";
    if (c.exit_code != 0) {
      EXPECT_NE(run.err, "");
    }
  }
}

// Each member's header is checked as the library checks it, the first and
// the later ones, also when it spans many of the pieces the command reads
// (a name of 200 KB under a header CRC).
TEST(CompressCommands, InflateChecksGzipHeaders) {
  const std::string text = Text(5000);
  const std::string good = GzipMember(text, {});
  auto with = [](std::string member, size_t at, char byte) {
    member[at] = byte;
    return member;
  };
  std::string long_name = {'\x1f', '\x8b', '\x08', '\x0a', 0, 0, 0, 0, 0, 3};
  long_name += std::string(200000, 'n') + '\0';
  test::PutLittleEndian(long_name, test::Crc32(long_name) & 0xFFFF, 2);
  const std::string long_named =
      long_name + test::RawDeflate(text) + good.substr(good.size() - 8);
  const std::string long_named_damaged =
      with(long_named, 150000, 'm');  // a name byte the header CRC covers
  const std::string checked = GzipMember(text, {.header_crc = true});
  const struct {
    const char* name;
    std::string input;
    std::string out, problem;  // problem: what stderr says, "" for none
  } cases[] = {
      {"long name under a header CRC", long_named, text, ""},
      {"long name, then a plain member", long_named + good, text + text, ""},
      {"method 7", with(good, 2, 7), "", "compression method is not deflate"},
      {"reserved flag", GzipMember(text, {.ignored_flags = 0x40}), "",
       "reserved flag bits"},
      {"header CRC", with(checked, 10, checked[10] ^ 1), "",
       "header CRC does not match"},
      {"header CRC over a long name", long_named_damaged, "",
       "header CRC does not match"},
      {"second member's method", good + with(good, 2, 9), "",
       "at offset " + std::to_string(good.size()) + " is refused"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Finished run = RunTovik("inflate", c.input);
    EXPECT_EQ(run.exit_code, c.problem.empty() ? 0 : 1) << run.err;
    EXPECT_TRUE(run.out == c.out) << run.out.size() << " bytes written";
    EXPECT_NE(run.err.find(c.problem), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace tovik
