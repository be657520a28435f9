// command_runner.h -- runs a program of this build (the tovik command, a
// probe) as a process from a GoogleTest suite. tovik_add_command_test passes
// its command line in TOVIK_COMMAND_LINE: the cross build's emulator, if any,
// then the program, as words separated by spaces.
#ifndef TOVIK_TESTS_SUPPORT_COMMAND_RUNNER_H_
#define TOVIK_TESTS_SUPPORT_COMMAND_RUNNER_H_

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

extern char** environ;

namespace tovik::test {

// Words cuts |text| at its spaces.
inline std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  for (size_t start = 0; start < text.size();) {
    const size_t end = std::min(text.find(' ', start), text.size());
    if (end > start) words.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

// CommandLine is the program's command line followed by |args|.
inline std::vector<std::string> CommandLine(
    const std::vector<std::string>& args) {
  std::vector<std::string> line = Words(TOVIK_COMMAND_LINE);
  line.insert(line.end(), args.begin(), args.end());
  return line;
}

// Spawn starts |line| with |actions| applied; returns the process id, or -1.
inline pid_t Spawn(std::vector<std::string> line,
                   const posix_spawn_file_actions_t* actions) {
  std::vector<char*> argv;
  for (std::string& word : line) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid;
  return posix_spawn(&pid, argv[0], actions, nullptr, argv.data(), environ) == 0
             ? pid
             : -1;
}

struct Finished {
  int exit_code;  // -1 when the program did not exit by itself
  std::string out, err;
};

// Where the program's standard output goes: a file that RunCommand reads
// back, or one that cannot be written (a full device, or none open at all).
enum class Output { kFile, kFullDevice, kClosed };

// RunCommand runs the program with |args| and |input| on its standard input
// and collects what it wrote and its exit status. Suites may run their cases
// as parallel processes, so the scratch files are made unique.
inline Finished RunCommand(const std::vector<std::string>& args,
                           const std::string& input,
                           Output output = Output::kFile) {
  std::string paths[3];
  for (std::string& path : paths) {
    path = ::testing::TempDir() + "tovik_run_XXXXXX";
    const int fd = mkstemp(path.data());
    EXPECT_GE(fd, 0) << path;
    if (fd >= 0) close(fd);
  }
  std::ofstream(paths[0], std::ios::binary) << input;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, paths[0].c_str(), O_RDONLY, 0);
  if (output == Output::kFile)
    posix_spawn_file_actions_addopen(&actions, 1, paths[1].c_str(),
                                     O_WRONLY | O_TRUNC, 0);
  else if (output == Output::kFullDevice)
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
  else
    posix_spawn_file_actions_addclose(&actions, 1);
  posix_spawn_file_actions_addopen(&actions, 2, paths[2].c_str(),
                                   O_WRONLY | O_TRUNC, 0);
  const pid_t pid = Spawn(CommandLine(args), &actions);
  posix_spawn_file_actions_destroy(&actions);
  EXPECT_GT(pid, 0) << "cannot start " << TOVIK_COMMAND_LINE;
  int wait_status = -1;  // read as "did not exit" when nothing ran
  if (pid > 0) waitpid(pid, &wait_status, 0);

  Finished run{WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1, {}, {}};
  std::string* outputs[] = {&run.out, &run.err};
  for (int i = 0; i < 2; ++i) {
    std::ifstream file(paths[i + 1], std::ios::binary);
    outputs[i]->assign(std::istreambuf_iterator<char>(file), {});
  }
  for (const std::string& path : paths) unlink(path.c_str());
  return run;
}

}  // namespace tovik::test

#endif  // TOVIK_TESTS_SUPPORT_COMMAND_RUNNER_H_
