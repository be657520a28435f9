// `tovik scan` run as a process: fields on standard output, the -0 form, and
// the exit status for a missing field, an empty marker and a missing marker.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#if __has_include(<spawn.h>) && __has_include(<sys/wait.h>)
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#define TOVIK_HAVE_SPAWN 1
#endif

namespace {

#ifdef TOVIK_HAVE_SPAWN
struct Outcome {
  int exit_status;
  std::string out;
};

// RunTovik runs the tovik command with |args|, |input| on its standard input,
// and collects its standard output and exit status.
Outcome RunTovik(const std::vector<std::string>& args,
                 const std::string& input) {
  const std::string dir = testing::TempDir();
  std::string in_path = dir + "scan_in_XXXXXX",
              out_path = dir + "scan_out_XXXXXX";
  const int in_fd = mkstemp(in_path.data()), out_fd = mkstemp(out_path.data());
  EXPECT_TRUE(in_fd >= 0 && out_fd >= 0);
  close(in_fd);
  close(out_fd);
  std::ofstream(in_path, std::ios::binary) << input;

  // A cross build runs the command through its emulator: words separated by
  // spaces, none in a native build.
  std::vector<std::string> line;
  const std::string emulator = TOVIK_EMULATOR;
  for (size_t start = 0; start < emulator.size();) {
    const size_t end = std::min(emulator.find(' ', start), emulator.size());
    if (end > start) line.push_back(emulator.substr(start, end - start));
    start = end + 1;
  }
  line.push_back(TOVIK_BIN);
  line.insert(line.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : line) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in_path.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(),
                                   O_WRONLY | O_TRUNC, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  const int spawned =
      posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  EXPECT_EQ(spawned, 0);
  int wait_status = -1;  // read as "did not exit" when nothing ran
  if (spawned == 0) waitpid(pid, &wait_status, 0);

  std::ifstream out_file(out_path, std::ios::binary);
  Outcome run{WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1,
              std::string(std::istreambuf_iterator<char>(out_file), {})};
  unlink(in_path.c_str());
  unlink(out_path.c_str());
  return run;
}
#endif

TEST(ScanCommand, FieldsAndExitStatus) {
#ifdef TOVIK_HAVE_SPAWN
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
    const Outcome run = RunTovik(c.args, c.input);
    EXPECT_EQ(run.exit_status, c.exit_status);
    EXPECT_EQ(run.out, c.out);
  }
#else
  GTEST_SKIP() << "no posix_spawn here to run the command";
#endif
}

}  // namespace
