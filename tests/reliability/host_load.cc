// host_load.cc -- the load test of `tovik host --json`: streams a million
// messages (by default) through one run of the command, checks every reply in
// order against the protocol, and reports the command's peak resident memory,
// which must stay under a bound: the host streams, so memory stays flat
// however long the input runs.
//
// Usage: host_load TOVIK [MESSAGES] [MAX_RSS_MB]

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include <tovik/sealing.h>

namespace {

constexpr long kDefaultMessages = 1'000'000;
constexpr long kDefaultMaxRssMb = 100;

std::string Sealed(const std::string& text) {
  std::string plain = text, sealed;
  tovik::EncryptText(plain, sealed);
  return sealed;
}

// Message i of the stream, as a JSON line. One in eight is a number, which
// gets no reply.
std::string Request(long i) {
  const std::string n = std::to_string(i);
  switch (i % 8) {
    case 0:
      return "\"getip\"\n";
    case 1:
    case 4:
      return "\"encrypt|message " + n + "\"\n";
    case 2:
    case 5:
      return "\"decrypt|" + Sealed("message " + n) + "\"\n";
    case 3:
      return "\"other|" + n + "\"\n";
    case 6:
      return n + "\n";
    default:
      return "\"getip|" + n + "\"\n";
  }
}

// Reply to message i, or an empty string when it gets none.
std::string ExpectedReply(long i) {
  const std::string n = std::to_string(i);
  switch (i % 8) {
    case 0:
    case 7:
      return "\"locip|127.0.0.1\"";
    case 1:
    case 4:
      return "\"encrypted|" + Sealed("message " + n) + "\"";
    case 2:
    case 5:
      return "\"decrypted|message " + n + "\"";
    case 3:
      return "\"unknown cmd\"";
    default:
      return "";
  }
}

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "host_load: %s\n", what);
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) Fail("usage: host_load TOVIK [MESSAGES] [MAX_RSS_MB]");
  const long messages = argc > 2 ? std::atol(argv[2]) : kDefaultMessages;
  const long max_rss_mb = argc > 3 ? std::atol(argv[3]) : kDefaultMaxRssMb;
  signal(SIGPIPE, SIG_IGN);

  int to_host[2], from_host[2];
  if (pipe(to_host) != 0 || pipe(from_host) != 0) Fail("pipe failed");
  const pid_t child = fork();
  if (child < 0) Fail("fork failed");
  if (child == 0) {
    dup2(to_host[0], STDIN_FILENO);
    dup2(from_host[1], STDOUT_FILENO);
    for (int fd : {to_host[0], to_host[1], from_host[0], from_host[1]})
      close(fd);
    execl(argv[1], argv[1], "host", "--json", static_cast<char*>(nullptr));
    std::perror("host_load: exec");
    _exit(127);
  }
  close(to_host[0]);
  close(from_host[1]);

  // Both threads seal texts: key the shared cipher context before they start.
  Sealed("");
  const auto start = std::chrono::steady_clock::now();
  // The writer runs ahead on its own thread, so neither pipe fills up while
  // the other side waits.
  std::thread writer([fd = to_host[1], messages] {
    FILE* out = fdopen(fd, "w");
    for (long i = 0; i < messages; ++i) {
      const std::string line = Request(i);
      if (std::fwrite(line.data(), 1, line.size(), out) != line.size()) break;
    }
    std::fclose(out);
  });

  FILE* in = fdopen(from_host[0], "r");
  std::string line;
  long replies = 0, mismatches = 0;
  for (long i = 0; i < messages; ++i) {
    const std::string expected = ExpectedReply(i);
    if (expected.empty()) continue;
    line.clear();
    int c;
    while ((c = std::getc(in)) != EOF && c != '\n') line.push_back(char(c));
    if (c == EOF) {
      std::fprintf(stderr,
                   "host_load: output ended before the reply to "
                   "message %ld\n",
                   i);
      ++mismatches;
      break;
    }
    ++replies;
    if (line != expected && ++mismatches <= 5)
      std::fprintf(stderr, "host_load: message %ld: got %s, want %s\n", i,
                   line.c_str(), expected.c_str());
  }
  if (std::getc(in) != EOF) {
    std::fprintf(stderr, "host_load: output goes on after the last reply\n");
    ++mismatches;
  }
  std::fclose(in);
  writer.join();

  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) Fail("wait failed");
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
          .count();
  const long peak_mb = usage.ru_maxrss / 1024;  // ru_maxrss is in KiB
  std::printf(
      "host_load: %ld messages, %ld replies checked in %.1f s; peak "
      "resident memory of tovik host %ld MiB (bound %ld MiB)\n",
      messages, replies, seconds, peak_mb, max_rss_mb);

  bool ok = mismatches == 0;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "host_load: tovik host did not exit with 0\n");
    ok = false;
  }
  if (peak_mb >= max_rss_mb) {
    std::fprintf(stderr, "host_load: peak memory over the bound\n");
    ok = false;
  }
  return ok ? 0 : 1;
}
