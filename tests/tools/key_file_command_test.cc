// `tovik seal` and `tovik open` with --key-file, run as a process: the key
// file's forms give the library's texts under that key, through the
// streaming forms too, and every unusable file is a one-line usage error
// that names it.

#include <gtest/gtest.h>
#include <tovik/tovik.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/command_runner.h"
#include "tests/hex.h"
#include "tests/zlib_fixtures.h"

namespace tovik {
namespace {

using ::tovik::testing::Finished;

// KeyFile is a file of its own holding |contents|, removed afterwards.
class KeyFile {
 public:
  explicit KeyFile(const std::string& contents)
      : path_(::testing::TempDir() + "tovik_key_XXXXXX") {
    const int fd = mkstemp(path_.data());
    EXPECT_GE(fd, 0) << path_;
    if (fd >= 0) close(fd);
    std::ofstream(path_, std::ios::binary) << contents;
  }
  ~KeyFile() { unlink(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

Finished RunTovik(std::vector<std::string> args, const std::string& input) {
  return testing::RunCommand(args, input);
}

TEST(KeyFileCommand, EveryFormSealsAndOpensUnderTheFilesKey) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string file;  // the bytes as written in the key file
  };
  const std::string k56 = testing::RandomBytes(56, 9);
  const Case cases[] = {
      {"4 bytes", "key1", "6b657931"},
      {"8 bytes, capitals, line break", "\x01\x23\x45\x67\x89\xab\xcd\xef",
       "0123456789ABCDEF\n"},
      {"16 bytes, white space around", "sixteen byte key",
       " \t7369787465656e2062797465206b6579\r\n\n"},
      {"56 bytes", k56, testing::ToHex(k56)},
  };
  // Longer than the streaming forms' pieces, and compressible.
  const std::string text = testing::Text(200000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Key key(c.bytes);
    const KeyFile file(c.file);
    const std::string sealed = Seal(text, key);
    const std::optional<std::string> compressed = SealCompressed(text, key);
    ASSERT_TRUE(compressed);
    ASSERT_NE(sealed, Seal(text));

    Finished run = RunTovik({"seal", "--key-file", file.path()}, text);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(run.out == sealed + "\n");
    run = RunTovik({"open", "--key-file", file.path()}, sealed + "\n");
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(run.out == text);
    run = RunTovik({"seal", "--compress", "--key-file", file.path()}, text);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(run.out == *compressed + "\n");
    run = RunTovik({"open", "--key-file", file.path(), "--compress"},
                   *compressed);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(run.out == text);
  }
}

// ExpectUsageErrors runs every form with the key file at |path| and
// expects a usage error: nothing written, one line that names the file and
// holds |reason|.
void ExpectUsageErrors(const std::string& path, const std::string& reason) {
  const char* const forms[][2] = {{"seal", ""},
                                  {"seal", "--compress"},
                                  {"open", ""},
                                  {"open", "--compress"}};
  for (const auto& form : forms) {
    SCOPED_TRACE(std::string(form[0]) + " " + form[1]);
    std::vector<std::string> args = {form[0], "--key-file", path};
    if (*form[1] != '\0') args.push_back(form[1]);
    const Finished run = RunTovik(args, "some text");
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("'" + path + "'"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(reason), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  }
}

TEST(KeyFileCommand, UnusableFilesAreUsageErrorsNamingTheFile) {
  struct Case {
    const char* name;
    std::optional<std::string> contents;  // nothing: no such file
    const char* reason;
  };
  const Case cases[] = {
      {"missing", std::nullopt, "cannot read key file"},
      {"empty", "", "holds 0 hex digits"},
      {"odd digits", "0123456789a", "odd number of hex digits (11)"},
      {"not hex", "0123456789abcdeg", "other than hex digits"},
      {"space inside", "01234567 89abcdef", "other than hex digits"},
      {"too short", "01234a", "holds 6 hex digits; a key takes 8 to 112"},
      {"too long", std::string(114, 'a'), "holds 114 hex digits"},
      {"far too long", std::string(5000, 'a'), "longer than a key file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<KeyFile> file;
    if (c.contents) file.emplace(*c.contents);
    ExpectUsageErrors(
        file ? file->path() : ::testing::TempDir() + "tovik_no_such_key",
        c.reason);
  }
  // A path given as nothing is not taken for no key file at all.
  ExpectUsageErrors("", "cannot read key file");
}

}  // namespace
}  // namespace tovik
