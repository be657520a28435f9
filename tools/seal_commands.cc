// seal_commands.cc -- `tovik seal` and `tovik open`: the sealing pair over
// standard input and output.

#include <cstdio>
#include <memory>
#include <string>

#include <tovik/compression.h>
#include <tovik/sealing.h>
#include <tovik/status.h>
#include "tools/commands.h"
#include "tools/io.h"

namespace tovik::tool {
namespace {

int SealCompressed() {
  std::string in = ReadAllInput(), out;
  if (EncryptCompressedText(in, out) != kStatusOk) {
    std::fprintf(stderr,
                 "tovik seal --compress: the text does not compress into less "
                 "room than it takes, so it cannot be sealed compressed; plain "
                 "`tovik seal` seals it\n");
    return kExitFailure;
  }
  out.push_back('\n');
  return WriteOutput(out) ? kExitOk : kExitFailure;
}

int OpenCompressed() {
  std::string in = ReadAllInput(), out;
  DropOneLineBreak(in);
  if (DecryptCompressedText(in, out) != kStatusOk) {
    std::fprintf(stderr,
                 "tovik open --compress: the text opens to no complete "
                 "compressed stream (damaged, or not sealed with "
                 "--compress)\n");
    return kExitFailure;
  }
  return WriteOutput(out) ? kExitOk : kExitFailure;
}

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
  // The callbacks own their flags, which they read after parsing.
  auto seal_compress = std::make_shared<bool>(false);
  auto open_compress = std::make_shared<bool>(false);
  CLI::App* seal = app.add_subcommand(
      "seal", "Seal standard input; print the sealed text and a line break");
  seal->add_flag("--compress", *seal_compress,
                 "Compress before sealing; fails for texts that do not "
                 "compress into less room");
  seal->callback([&status, seal_compress] {
    status = *seal_compress ? SealCompressed() : Seal();
  });
  CLI::App* open = app.add_subcommand(
      "open",
      "Open a sealed text from standard input (one trailing line break "
      "ignored); write the bytes without the zero fill of the last block");
  open->add_flag("--compress", *open_compress,
                 "Open a text sealed with --compress; gives the text exactly");
  open->callback([&status, open_compress] {
    status = *open_compress ? OpenCompressed() : Open();
  });
}

}  // namespace tovik::tool
