// seal_commands.cc -- `tovik seal` and `tovik open`: the sealing pair over
// standard input and output.

#include <cstdio>
#include <string>

#include "codec/sealing.h"
#include "codec/status.h"
#include "tools/commands.h"
#include "tools/io.h"

namespace tovik::tool {
namespace {

int Seal() {
  std::string in = ReadAllInput(), out;
  if (EncryptText(in, out) != kStatusOk) {
    std::fprintf(stderr, "tovik seal: sealing failed\n");
    return kExitFailure;
  }
  out.push_back('\n');
  return WriteOutput(out) ? kExitOk : kExitFailure;
}

int Open() {
  std::string in = ReadAllInput(), out;
  DropOneLineBreak(in);
  if (DecryptText(in, out) != kStatusOk) {
    std::fprintf(stderr, "tovik open: opening failed\n");
    return kExitFailure;
  }
  TrimZeroFill(out);
  return WriteOutput(out) ? kExitOk : kExitFailure;
}

}  // namespace

void AddSealCommands(CLI::App& app, int& status) {
  app.add_subcommand("seal",
                     "Seal standard input; print the sealed text and a line "
                     "break")
      ->callback([&status] { status = Seal(); });
  app.add_subcommand("open",
                     "Open a sealed text from standard input (one trailing "
                     "line break ignored); write the bytes without the zero "
                     "fill of the last block")
      ->callback([&status] { status = Open(); });
}

}  // namespace tovik::tool
