// Every subcommand, --help and --version with a standard output that cannot
// be written: a full device, and a standard output that is not open at all.
// Output that is lost must never end in exit status 0, and the command says
// why in one line on standard error.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/command_runner.h"

namespace {

using tovik::test::CommandLine;
using tovik::test::RunCommand;
using tovik::test::Spawn;

enum class Broken { kFullDevice, kClosed };

struct Failed {
  int exit_code;  // -1 when the program did not exit by itself
  std::string err;
};

// RunWithBrokenOutput runs the program with |args|, |input| on standard input
// and a standard output of the |broken| kind.
Failed RunWithBrokenOutput(const std::vector<std::string>& args,
                           const std::string& input, Broken broken) {
  std::string paths[2];
  for (std::string& path : paths) {
    path = ::testing::TempDir() + "tovik_broken_XXXXXX";
    const int fd = mkstemp(path.data());
    EXPECT_GE(fd, 0) << path;
    if (fd >= 0) close(fd);
  }
  std::ofstream(paths[0], std::ios::binary) << input;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, paths[0].c_str(), O_RDONLY, 0);
  if (broken == Broken::kFullDevice)
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
  else
    posix_spawn_file_actions_addclose(&actions, 1);
  posix_spawn_file_actions_addopen(&actions, 2, paths[1].c_str(),
                                   O_WRONLY | O_TRUNC, 0);
  const pid_t pid = Spawn(CommandLine(args), &actions);
  posix_spawn_file_actions_destroy(&actions);
  EXPECT_GT(pid, 0) << "cannot start " << TOVIK_COMMAND_LINE;
  int wait_status = -1;
  if (pid > 0) waitpid(pid, &wait_status, 0);
  Failed run{WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1, {}};
  std::ifstream file(paths[1], std::ios::binary);
  run.err.assign(std::istreambuf_iterator<char>(file), {});
  for (const std::string& path : paths) unlink(path.c_str());
  return run;
}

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
    for (Broken broken : {Broken::kFullDevice, Broken::kClosed}) {
      std::string name;
      for (const std::string& word : c.args) name += word + " ";
      SCOPED_TRACE(name +
                   (broken == Broken::kFullDevice ? "> /dev/full" : ">&-"));
      const Failed run = RunWithBrokenOutput(c.args, c.input, broken);
      EXPECT_EQ(run.exit_code, 1);
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
      EXPECT_TRUE(!run.err.empty() && run.err.back() == '\n') << run.err;
    }
  }
}

}  // namespace
