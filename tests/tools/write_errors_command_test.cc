// Every subcommand, --help and --version with a standard output that cannot
// be written: a full device, and a standard output that is not open at all.
// Output that is lost must never end in exit status 0, and the command says
// why in one line on standard error.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/command_runner.h"

namespace {

using tovik::test::Finished;
using tovik::test::Output;
using tovik::test::RunCommand;

TEST(WriteErrors, EveryCommandFailsWithOneLine) {
  const std::string sealed = RunCommand({"seal"}, "hello").out;
  const std::string deflated =
      RunCommand({"deflate"}, std::string(100, 'a')).out;
  const std::string sealed_compressed =
      RunCommand({"seal", "--compress"}, std::string(100, 'a')).out;
  ASSERT_FALSE(sealed.empty());
  ASSERT_FALSE(deflated.empty());
  ASSERT_FALSE(sealed_compressed.empty());
  struct Case {
    std::vector<std::string> args;
    std::string input;
  };
  const Case cases[] = {
      {{"seal"}, "hello"},
      {{"open"}, sealed},
      {{"open", "--strict"}, sealed},
      {{"seal", "--compress"}, std::string(100, 'a')},
      {{"open", "--compress"}, sealed_compressed},
      {{"deflate"}, std::string(100, 'a')},
      {{"inflate"}, deflated},
      {{"scan", "=", ";"}, "a=1;"},
      {{"host"}, "getip\n"},
      {{"host", "--json"}, "\"getip\"\n"},
      {{"--version"}, ""},
      {{"--help"}, ""},
      {{"seal", "--help"}, ""},
  };
  for (const Case& c : cases) {
    for (Output broken : {Output::kFullDevice, Output::kClosed}) {
      std::string name;
      for (const std::string& word : c.args) name += word + " ";
      SCOPED_TRACE(name +
                   (broken == Output::kFullDevice ? "> /dev/full" : ">&-"));
      const Finished run = RunCommand(c.args, c.input, broken);
      EXPECT_EQ(run.exit_code, 1);
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
      EXPECT_TRUE(!run.err.empty() && run.err.back() == '\n') << run.err;
    }
  }
}

}  // namespace
