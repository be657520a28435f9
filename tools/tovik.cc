// tovik.cc -- the tovik command: drives the module and the codec from a
// terminal or a script. Subcommands are registered from one table.

#include <tovik/tovik.h>

#include <CLI/CLI.hpp>

#include "tools/commands.h"

namespace {

using AddCommands = void (*)(CLI::App&, int&);

constexpr AddCommands kCommandGroups[] = {
    tovik::tool::AddSealCommands,
    tovik::tool::AddScanCommand,
    tovik::tool::AddHostCommands,
    tovik::tool::AddCompressCommands,
};

}  // namespace

int main(int argc, char** argv) {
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
    return code == 0 ? tovik::tool::kExitOk : tovik::tool::kExitUsage;
  }
  return status;
}
