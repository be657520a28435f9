// commands.h -- the subcommands of the tovik command.
//
// Each Add*Commands function registers its subcommands on |app|. When one is
// chosen, its callback runs the command and leaves the process's exit status
// in |status|.
#ifndef TOVIK_TOOLS_COMMANDS_H_
#define TOVIK_TOOLS_COMMANDS_H_

#include <CLI/CLI.hpp>

namespace tovik::tool {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  // the codec or the module failed
inline constexpr int kExitUsage = 2;    // bad subcommand, option or argument

void AddSealCommands(CLI::App& app, int& status);  // seal, open
void AddScanCommand(CLI::App& app, int& status);   // scan
void AddHostCommands(CLI::App& app, int& status);  // host

}  // namespace tovik::tool

#endif  // TOVIK_TOOLS_COMMANDS_H_
