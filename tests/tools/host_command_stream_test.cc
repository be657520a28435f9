// `tovik host` driven line by line through pipes, as a program would: each
// reply must arrive before the next request is written.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "tests/support/command_runner.h"

namespace {

// A hang guard only: a reply that never comes fails instead of blocking.
constexpr int kReplyWaitMs = 20000;

class TovikHostProcess {
 public:
  TovikHostProcess() {
    // A child that died must fail the test, not kill it.
    std::signal(SIGPIPE, SIG_IGN);
    int to_child[2], from_child[2];
    if (pipe(to_child) != 0 || pipe(from_child) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, to_child[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, from_child[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, to_child[1]);
    posix_spawn_file_actions_addclose(&actions, from_child[0]);
    pid_ = tovik::test::Spawn(tovik::test::CommandLine({"host"}), &actions);
    posix_spawn_file_actions_destroy(&actions);
    close(to_child[0]);
    close(from_child[1]);
    in_ = to_child[1];
    out_ = from_child[0];
  }

  ~TovikHostProcess() {
    CloseInput();
    if (out_ >= 0) close(out_);
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  bool started() const { return pid_ > 0; }

  bool Send(const std::string& line) {
    const std::string data = line + "\n";
    return write(in_, data.data(), data.size()) ==
           static_cast<ssize_t>(data.size());
  }

  // ReadLine waits for one whole line of output, without its "\n". Returns
  // false when none comes in time or the output ends.
  bool ReadLine(std::string& line) {
    for (;;) {
      const size_t newline = pending_.find('\n');
      if (newline != std::string::npos) {
        line = pending_.substr(0, newline);
        pending_.erase(0, newline + 1);
        return true;
      }
      pollfd ready = {out_, POLLIN, 0};
      if (poll(&ready, 1, kReplyWaitMs) <= 0) return false;
      char chunk[4096];
      const ssize_t got = read(out_, chunk, sizeof chunk);
      if (got <= 0) return false;
      pending_.append(chunk, static_cast<size_t>(got));
    }
  }

  void CloseInput() {
    if (in_ >= 0) close(in_);
    in_ = -1;
  }

  // Finish closes the input and returns the exit status.
  int Finish() {
    CloseInput();
    int status = 0;
    if (waitpid(pid_, &status, 0) != pid_) return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  int in_ = -1, out_ = -1;
  std::string pending_;
};

TEST(TovikHostStream, EachReplyArrivesBeforeTheNextRequest) {
  TovikHostProcess tovik;
  ASSERT_TRUE(tovik.started());
  struct Exchange {
    const char* request;
    const char* reply;
  };
  const Exchange exchanges[] = {{"getip", "locip|127.0.0.1"},
                                {"encrypt|", "encrypted|"},
                                {"what", "unknown cmd"},
                                {"decrypt|", "decrypted|"}};
  for (const Exchange& e : exchanges) {
    SCOPED_TRACE(e.request);
    ASSERT_TRUE(tovik.Send(e.request));
    std::string reply;
    ASSERT_TRUE(tovik.ReadLine(reply)) << "no reply while the input is open";
    EXPECT_EQ(reply, e.reply);
  }
  EXPECT_EQ(tovik.Finish(), 0);
}

}  // namespace
