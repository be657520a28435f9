// `tovik scan` run as a process: fields on standard output, the -0 form, and
// the exit status for a missing field, an empty marker and a missing marker;
// standard input that cannot be read.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/command_runner.h"

namespace {

using tovik::test::CommandLine;
using tovik::test::Finished;
using tovik::test::RunCommand;
using tovik::test::Spawn;

TEST(ScanCommand, FieldsAndExitStatus) {
  using namespace std::string_literals;
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    int exit_status;
    std::string out;
  };
  const Case cases[] = {
      {"OnePerLine", {"scan", "=", ";"}, "x=1;y=;z=3", 0, "1\n\n"},
      {"MultiByteMarkers",
       {"scan", "<td>", "</td>"},
       "<td>a</td><td>b c</td>",
       0,
       "a\nb c\n"},
      // Zero bytes in the input are data; -0 keeps line breaks in a field.
      {"ZeroTerminated",
       {"scan", "-0", "=", ";"},
       "a=l1\nl2;b=\0;"s,
       0,
       "l1\nl2\0\0\0"s},
      {"NoFieldIsNoError", {"scan", "=", ";"}, "a=b", 0, ""},
      // A marker that looks like an option is passed after "--".
      {"DashMarkers", {"scan", "--", "-", "--"}, "a-x--b-y--", 0, "x\ny\n"},
      {"EmptyMarker", {"scan", "", ";"}, "a=b;", 2, ""},
      {"MissingMarker", {"scan", "="}, "a=b;", 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Finished run = RunCommand(c.args, c.input);
    EXPECT_EQ(run.exit_code, c.exit_status);
    EXPECT_EQ(run.out, c.out);
  }
}

// A read that fails must not pass for input without a field: the command
// fails and names the failure. Standard input is a directory (the read fails
// with EISDIR) or not open at all.
TEST(ScanCommand, UnreadableInputFails) {
  std::string err_path = ::testing::TempDir() + "tovik_scan_err_XXXXXX";
  const int fd = mkstemp(err_path.data());
  ASSERT_GE(fd, 0);
  close(fd);
  for (bool closed : {false, true}) {
    SCOPED_TRACE(closed ? "<&-" : "< directory");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (closed)
      posix_spawn_file_actions_addclose(&actions, 0);
    else
      posix_spawn_file_actions_addopen(&actions, 0, "/", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(),
                                     O_WRONLY | O_TRUNC, 0);
    const pid_t pid = Spawn(CommandLine({"scan", "=", ";"}), &actions);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_GT(pid, 0);
    int wait_status = 0;
    waitpid(pid, &wait_status, 0);
    ASSERT_TRUE(WIFEXITED(wait_status));
    EXPECT_EQ(WEXITSTATUS(wait_status), 1);
    std::ifstream file(err_path, std::ios::binary);
    const std::string err(std::istreambuf_iterator<char>(file), {});
    EXPECT_NE(err.find("tovik scan: cannot read standard input: "),
              std::string::npos)
        << err;
  }
  unlink(err_path.c_str());
}

}  // namespace
