// tovik.cc -- the tovik command: drives the module and the codec from a
// terminal or a script. Subcommands are registered from one table.

#include <fcntl.h>
#include <tovik/tovik.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <iostream>

#include "tools/commands.h"

namespace {

using AddCommands = void (*)(CLI::App&, int&);

constexpr AddCommands kCommandGroups[] = {
    tovik::tool::AddSealCommands,
    tovik::tool::AddScanCommand,
    tovik::tool::AddHostCommands,
    tovik::tool::AddCompressCommands,
};

// KeepStandardStreamsTaken puts /dev/null, opened the wrong way round, in
// place of a standard stream the command was started without: a file the
// command opens later must not become its output, and reads and writes on
// the stream still fail as they would have.
void KeepStandardStreamsTaken() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is |fd|: the ones below it are open.
    if (open("/dev/null", fd == STDIN_FILENO ? O_WRONLY : O_RDONLY) != fd)
      return;
  }
}

// Finish flushes what is left of standard output. A command that wrote its
// output but could not get it out has failed, however it ended; one that
// already failed has said why, and keeps its own status.
int Finish(int status) {
  std::cout.flush();
  const bool lost =
      std::fflush(stdout) != 0 || std::ferror(stdout) != 0 || std::cout.fail();
  if (!lost || status != tovik::tool::kExitOk) return status;
  std::fprintf(stderr, "tovik: cannot write standard output\n");
  return tovik::tool::kExitFailure;
}

}  // namespace

int main(int argc, char** argv) {
  KeepStandardStreamsTaken();
  CLI::App app{"tovik: seal, open and drive the Tovik module"};
  app.require_subcommand(1);
  app.set_version_flag("--version", std::string("tovik ") + tovik::Version());
  int status = tovik::tool::kExitOk;
  for (AddCommands add : kCommandGroups) add(app, status);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Help is a success; every other parse error is a usage error.
    const int code = app.exit(e);
    return Finish(code == 0 ? tovik::tool::kExitOk : tovik::tool::kExitUsage);
  }
  return Finish(status);
}
