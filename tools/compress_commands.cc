// compress_commands.cc -- `tovik deflate` and `tovik inflate`: the
// compression operations over standard input and output.

#include <climits>
#include <cstdio>
#include <memory>
#include <string>

#include <tovik/compression.h>
#include <tovik/status.h>
#include "tools/commands.h"
#include "tools/io.h"

namespace tovik::tool {
namespace {

const CLI::Range kNonNegative(0, INT_MAX);

int Deflate(int level) {
  const std::string in = ReadAllInput();
  std::string out;
  if (CompressString(in, out, level) != kStatusOk) {
    std::fprintf(stderr,
                 "tovik deflate: the zlib stream would be longer than the "
                 "input (%zu bytes); nothing was written\n",
                 in.size());
    return kExitFailure;
  }
  return WriteOutput(out) ? kExitOk : kExitFailure;
}

int Inflate(int offset, int length) {
  const std::string in = ReadAllInput();
  const size_t start = static_cast<size_t>(offset);
  if (start > in.size() || static_cast<size_t>(length) > in.size() - start) {
    std::fprintf(stderr,
                 "tovik inflate: --offset %d and --length %d reach past the "
                 "end of the input (%zu bytes)\n",
                 offset, length, in.size());
    return kExitFailure;
  }
  std::string out;
  // On failure |out| may hold a partial result; it is not written.
  if (DecompressSlice(in, out, offset, length) != kStatusOk) {
    std::fprintf(stderr,
                 "tovik inflate: no complete zlib stream, gzip member or raw "
                 "deflate data at offset %d (cut short, damaged, or a gzip "
                 "check that does not match); nothing was written\n",
                 offset);
    return kExitFailure;
  }
  return WriteOutput(out) ? kExitOk : kExitFailure;
}

}  // namespace

void AddCompressCommands(CLI::App& app, int& status) {
  // The callbacks own the option values, which they read after parsing.
  struct Options {
    int level = -1, offset = 0, length = 0;
  };
  auto options = std::make_shared<Options>();

  CLI::App* deflate = app.add_subcommand(
      "deflate",
      "Compress standard input into a zlib stream on standard output; fails "
      "when the stream would be longer than the input");
  deflate
      ->add_option("--level", options->level,
                   "zlib level: -1 (default) or 0 to 9")
      ->check(CLI::Range(-1, 9));
  deflate->callback([&status, options] { status = Deflate(options->level); });

  CLI::App* inflate = app.add_subcommand(
      "inflate",
      "Decompress the zlib stream, gzip member or raw deflate data that starts "
      "at --offset in standard input; write the bytes to standard output");
  inflate
      ->add_option("--offset", options->offset,
                   "where the data starts (default 0)")
      ->check(kNonNegative);
  inflate
      ->add_option("--length", options->length,
                   "bytes of data, 0 for the rest of the input (default); "
                   "a gzip member always runs to the end")
      ->check(kNonNegative);
  inflate->callback([&status, options] {
    status = Inflate(options->offset, options->length);
  });
}

}  // namespace tovik::tool
