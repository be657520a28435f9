// seal_commands.cc -- `tovik seal` and `tovik open`: the sealing pair over
// standard input and output, in pieces, so memory does not grow with the
// text.

#include <tovik/compression.h>
#include <tovik/sealing.h>
#include <tovik/status.h>
#include <tovik/stream.h>
#include <tovik/tovik.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "tools/commands.h"
#include "tools/io.h"
#include "tools/key_file.h"

namespace tovik::tool {
namespace {

// InflateInto inflates from |in| into |output|, taking from the front of
// |in| the bytes it uses (bytes after the stream's end stay). An empty |in|
// drains what the inflater still holds. Returns false for damaged data;
// sets |write_failed| when output could not be written.
bool InflateInto(Inflater& inflater, std::string_view& in, HeldOutput& output,
                 bool& write_failed) {
  std::string out;
  while (!inflater.finished()) {
    size_t taken;
    out.clear();
    if (inflater.Update(in, out, taken) != kStatusOk) return false;
    in.remove_prefix(taken);
    if (!output.Add(out)) write_failed = true;
    if (taken == 0 && out.empty()) break;  // needs more input
  }
  return true;
}

// ReadSealedInput hands |take| standard input in pieces, less one trailing
// "\n" or "\r\n": the last two bytes wait until the input ends. Returns false
// on a read error.
bool ReadSealedInput(const std::function<void(std::string_view)>& take) {
  std::string chunk, tail;
  while (ReadInputChunk(chunk)) {
    tail += chunk;
    if (tail.size() > 2) {
      take(std::string_view(tail).substr(0, tail.size() - 2));
      tail.erase(0, tail.size() - 2);
    }
  }
  DropOneLineBreak(tail);
  take(tail);
  return !InputFailed();
}

int ReadFailure(const char* command) {
  std::fprintf(stderr, "tovik %s: cannot read standard input\n", command);
  return kExitFailure;
}

int WriteFailure(const char* command) {
  std::fprintf(stderr, "tovik %s: cannot write standard output\n", command);
  return kExitFailure;
}

int SealCompressed(const Key& key) {
  const char* const command = "seal --compress";
  Deflater deflater(9);
  TextSealer sealer(key);
  HeldOutput output(kOutputHold);
  std::string chunk, compressed, sealed;
  bool write_ok = true;
  auto seal = [&] {
    sealer.Update(compressed, sealed);
    write_ok = output.Add(sealed) && write_ok;
    compressed.clear();
    sealed.clear();
  };
  while (ReadInputChunk(chunk)) {
    deflater.Update(chunk, compressed);
    seal();
  }
  if (InputFailed()) return ReadFailure(command);
  deflater.Finish(compressed);
  seal();
  sealer.Finish(sealed);
  // The compressed stream may be no longer than the text. That is known only
  // at the end: a failure within the held output writes nothing.
  if (deflater.total_out() > deflater.total_in()) {
    if (output.started())
      std::fprintf(stderr,
                   "tovik seal --compress: the text does not compress into "
                   "less room than it takes; the %llu bytes already written "
                   "are not a sealed text, discard them\n",
                   static_cast<unsigned long long>(output.written()));
    else
      std::fprintf(stderr,
                   "tovik seal --compress: the text does not compress into "
                   "less room than it takes, so it cannot be sealed "
                   "compressed; plain `tovik seal` seals it\n");
    return kExitFailure;
  }
  sealed.push_back('\n');
  write_ok = output.Add(sealed) && output.Release() && write_ok;
  return write_ok ? kExitOk : WriteFailure(command);
}

int OpenCompressed(const Key& key) {
  const char* const command = "open --compress";
  TextOpener opener(key);
  Inflater inflater;
  HeldOutput output(kOutputHold);
  std::string opened;
  uint64_t opened_bytes = 0;
  bool sound = true, write_failed = false;
  auto inflate = [&] {
    opened_bytes += opened.size();
    std::string_view rest = opened;
    // Bytes after the stream's end (the zero fill) are ignored.
    sound = sound && InflateInto(inflater, rest, output, write_failed);
    opened.clear();
  };
  const bool read_ok = ReadSealedInput([&](std::string_view piece) {
    opener.Update(piece, opened);
    inflate();
  });
  if (!read_ok) return ReadFailure(command);
  opener.Finish(opened);
  inflate();
  // The empty text opens to the empty text.
  if (!sound || (opened_bytes != 0 && !inflater.finished())) {
    std::fprintf(stderr,
                 "tovik open --compress: the text opens to no complete "
                 "compressed stream (damaged, or not sealed with "
                 "--compress)%s\n",
                 output.started() ? "; the bytes already written are not "
                                    "the whole text, discard them"
                                  : "");
    return kExitFailure;
  }
  if (!output.Release() || write_failed) return WriteFailure(command);
  return kExitOk;
}

int Seal(const Key& key) {
  TextSealer sealer(key);
  std::string chunk, sealed;
  bool write_ok = true;
  while (ReadInputChunk(chunk)) {
    sealer.Update(chunk, sealed);
    write_ok = write_ok && WriteOutput(sealed);
    sealed.clear();
  }
  if (InputFailed()) return ReadFailure("seal");
  sealer.Finish(sealed);
  sealed.push_back('\n');
  write_ok = write_ok && WriteOutput(sealed);
  return write_ok ? kExitOk : WriteFailure("seal");
}

int Open(const Key& key) {
  TextOpener opener(key);
  std::string opened;
  bool write_ok = true;
  // The last 8 bytes wait: the zero fill to trim lies in them.
  constexpr size_t kTail = 8;
  const bool read_ok = ReadSealedInput([&](std::string_view piece) {
    opener.Update(piece, opened);
    if (opened.size() > kTail) {
      write_ok = write_ok && WriteOutput(std::string_view(opened).substr(
                                 0, opened.size() - kTail));
      opened.erase(0, opened.size() - kTail);
    }
  });
  if (!read_ok) return ReadFailure("open");
  opener.Finish(opened);
  TrimZeroFill(opened);
  write_ok = write_ok && WriteOutput(opened);
  return write_ok ? kExitOk : WriteFailure("open");
}

// OpenStrict reads the whole input (less one trailing line break, as `open`
// drops), refuses it unless it is a well-formed sealed text, and only then
// opens it, plainly or compressed: a refused text writes nothing.
int OpenStrict(const Key& key, bool compress) {
  const std::string name =
      std::string("open --strict") + (compress ? " --compress" : "");
  std::string sealed;
  if (!ReadSealedInput([&](std::string_view piece) { sealed += piece; }))
    return ReadFailure(name.c_str());
  if (const char* problem = SealedTextProblem(sealed)) {
    std::fprintf(stderr, "tovik %s: the input is not a sealed text: %s\n",
                 name.c_str(), problem);
    return kExitFailure;
  }
  std::optional<std::string> opened;
  if (compress) {
    // Unbounded, as the streaming `open --compress` is.
    opened = tovik::OpenCompressed(sealed, key, kNoInflateLimit);
    if (!opened) {
      std::fprintf(stderr,
                   "tovik %s: the text opens to no complete compressed "
                   "stream (damaged, or not sealed with --compress)\n",
                   name.c_str());
      return kExitFailure;
    }
  } else {
    opened = tovik::Open(sealed, key);
  }
  return WriteOutput(*opened) ? kExitOk : WriteFailure(name.c_str());
}

// Options of one subcommand, owned by its callback, which reads them after
// parsing.
struct Options {
  bool compress = false;
  bool strict = false;
  std::string key_file;
  CLI::Option* key_file_option = nullptr;  // given even when its value is ""
};

// Run runs |plain| or |compressed| under the key the options name (the
// built-in key when none), or fails with a usage error when the key file is
// unusable.
int Run(const char* command, const Options& options, int (*plain)(const Key&),
        int (*compressed)(const Key&)) {
  const std::string name =
      std::string(command) + (options.compress ? " --compress" : "");
  std::optional<Key> key;
  if (options.key_file_option->count() != 0) {
    std::string error;
    key = ReadKeyFile(options.key_file, error);
    if (!key) {
      std::fprintf(stderr, "tovik %s: %s\n", name.c_str(), error.c_str());
      return kExitUsage;
    }
  }
  const Key& chosen = key ? *key : Key::Builtin();
  if (options.strict) return OpenStrict(chosen, options.compress);
  return options.compress ? compressed(chosen) : plain(chosen);
}

void AddKeyFileOption(CLI::App* command, Options& options) {
  options.key_file_option =
      command
          ->add_option(
              "--key-file", options.key_file,
              "Use the key held in FILE as 8 to 112 hex digits (4 to 56 "
              "bytes) instead of the built-in key")
          ->type_name("FILE");
}

}  // namespace

void AddSealCommands(CLI::App& app, int& status) {
  auto seal_options = std::make_shared<Options>();
  auto open_options = std::make_shared<Options>();
  CLI::App* seal = app.add_subcommand(
      "seal", "Seal standard input; print the sealed text and a line break");
  seal->add_flag("--compress", seal_options->compress,
                 "Compress before sealing; fails for texts that do not "
                 "compress into less room (past the first 4 MiB of output, "
                 "after writing it)");
  AddKeyFileOption(seal, *seal_options);
  seal->callback([&status, seal_options] {
    status = Run("seal", *seal_options, Seal, SealCompressed);
  });
  CLI::App* open = app.add_subcommand(
      "open",
      "Open a sealed text from standard input (one trailing line break "
      "ignored); write the bytes without the zero fill of the last block");
  open->add_flag("--compress", open_options->compress,
                 "Open a text sealed with --compress; gives the text exactly");
  open->add_flag("--strict", open_options->strict,
                 "Refuse input that is not exactly a sealed text (line "
                 "breaks other than one at the end, characters outside the "
                 "Base64 alphabet, misplaced padding, wrong length); reads "
                 "the whole input before writing");
  AddKeyFileOption(open, *open_options);
  open->callback([&status, open_options] {
    status = Run("open", *open_options, Open, OpenCompressed);
  });
}

}  // namespace tovik::tool
