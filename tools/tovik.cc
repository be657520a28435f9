// tovik.cc -- the tovik command: drives the module and the codec from a
// terminal or a script. Subcommands are registered from one table.

#include <fcntl.h>
#include <tovik/tovik.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <utility>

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

// UnknownSubcommand reports, and returns true for, a command line whose
// first word that is not an option names no subcommand: left to the parser,
// it would only be told that a subcommand is required.
bool UnknownSubcommand(const CLI::App& app, int argc, char** argv) {
  const std::string_view stray = [&]() -> std::string_view {
    for (int i = 1; i < argc; ++i)
      if (argv[i][0] != '-') return argv[i];
    return {};
  }();
  if (stray.empty()) return false;
  std::string names;
  for (const CLI::App* command :
       app.get_subcommands([](const CLI::App*) { return true; })) {
    if (command->get_name() == stray) return false;
    names += (names.empty() ? "" : ", ") + command->get_name();
  }
  std::fprintf(stderr,
               "tovik: unknown subcommand '%.*s' (subcommands: %s); tovik "
               "--help says more\n",
               static_cast<int>(stray.size()), stray.data(), names.c_str());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  KeepStandardStreamsTaken();
  CLI::App app{"tovik: seal, open and drive the Tovik module"};
  app.require_subcommand(1);
  app.set_version_flag("--version", std::string("tovik ") + tovik::Version());
  int status = tovik::tool::kExitOk;
  for (AddCommands add : kCommandGroups) add(app, status);
  if (UnknownSubcommand(std::as_const(app), argc, argv))
    return Finish(tovik::tool::kExitUsage);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Help is a success; every other parse error is a usage error.
    const int code = app.exit(e);
    return Finish(code == 0 ? tovik::tool::kExitOk : tovik::tool::kExitUsage);
  }
  return Finish(status);
}
