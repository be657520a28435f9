// `tovik open --strict`, run as a process: a well-formed sealed text opens as
// `tovik open` opens it, under the built-in key or a key file, plain or
// compressed; anything else is exit 1 with one line naming what is wrong,
// and nothing written.

#include <gtest/gtest.h>
#include <tovik/tovik.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/command_runner.h"
#include "tests/support/zlib_fixtures.h"

namespace tovik {
namespace {

using ::tovik::test::Finished;
using ::tovik::test::RunCommand;

// Wrapped is |sealed| as GNU base64 writes it: lines of |columns| characters.
std::string Wrapped(const std::string& sealed, size_t columns) {
  std::string out;
  for (size_t i = 0; i < sealed.size(); i += columns)
    out += sealed.substr(i, columns) + "\n";
  return out;
}

TEST(OpenStrictCommand, OpensWellFormedTextsAsOpenDoes) {
  const std::string texts[] = {"", "hello", test::Text(5000),
                               test::RandomBytes(300) + "."};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.size());
    const std::string sealed = Seal(text);
    // As `tovik seal` writes it, and bare.
    for (const std::string& input : {sealed + "\n", sealed}) {
      const Finished strict = RunCommand({"open", "--strict"}, input);
      const Finished lenient = RunCommand({"open"}, input);
      EXPECT_EQ(strict.exit_code, 0) << strict.err;
      EXPECT_EQ(strict.err, "");
      EXPECT_EQ(strict.out, text);
      EXPECT_EQ(strict.out, lenient.out);
    }
  }
  // Compressed: the strict check, then the exact text.
  const std::string text = test::Text(3000);
  const Finished compressed = RunCommand({"open", "--strict", "--compress"},
                                         *SealCompressed(text) + "\n");
  EXPECT_EQ(compressed.exit_code, 0) << compressed.err;
  EXPECT_EQ(compressed.out, text);
  const Finished plain =
      RunCommand({"open", "--compress", "--strict"}, Seal(text) + "\n");
  EXPECT_EQ(plain.exit_code, 1);
  EXPECT_EQ(plain.out, "");
  EXPECT_NE(plain.err.find("no complete compressed stream"), std::string::npos)
      << plain.err;
}

TEST(OpenStrictCommand, UnderAKeyFile) {
  const std::string path = ::testing::TempDir() + "tovik_strict_key_XXXXXX";
  std::string file = path;
  const int fd = mkstemp(file.data());
  ASSERT_GE(fd, 0);
  close(fd);
  std::ofstream(file, std::ios::binary) << "0123456789abcdef\n";
  const Key key(std::string_view("\x01\x23\x45\x67\x89\xab\xcd\xef", 8));
  const std::string text = test::Text(100);
  const Finished opened = RunCommand({"open", "--strict", "--key-file", file},
                                     Seal(text, key) + "\n");
  EXPECT_EQ(opened.exit_code, 0) << opened.err;
  EXPECT_EQ(opened.out, text);
  const Finished refused = RunCommand({"open", "--strict", "--key-file", file},
                                      Wrapped(Seal(text, key), 76));
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(refused.out, "");
  unlink(file.c_str());
}

TEST(OpenStrictCommand, RefusesWhatSealingNeverWrites) {
  const std::string sealed = Seal(test::Text(72));  // 96 characters, no "="
  const struct {
    const char* name;
    std::string input;
    const char* reason;
  } cases[] = {
      {"GNU base64's 76 columns", Wrapped(sealed, 76), "line break"},
      {"two line breaks at the end", sealed + "\n\n", "line break"},
      {"bad character", sealed.substr(0, 10) + "_" + sealed.substr(11),
       "outside the Base64 alphabet"},
      {"= inside", "AAA=" + sealed, "before its end"},
      {"one character short", sealed.substr(1) + "\n", "multiple of 4"},
      {"not whole blocks", sealed + "AAAA\n", "8-byte blocks"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Finished run = RunCommand({"open", "--strict"}, c.input);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("tovik open --strict: "), 0u) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    // The lenient form opens the same input, to other bytes.
    EXPECT_EQ(RunCommand({"open"}, c.input).exit_code, 0);
  }
}

}  // namespace
}  // namespace tovik
