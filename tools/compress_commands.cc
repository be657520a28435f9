// compress_commands.cc -- `tovik deflate` and `tovik inflate`: the
// compression operations over standard input and output, in pieces, so
// memory does not grow with the data.

#include <tovik/status.h>
#include <tovik/stream.h>
#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "codec/zlib_internal.h"
#include "tools/commands.h"
#include "tools/io.h"

namespace tovik::tool {
namespace {

// kByteCount checks --offset and --length: a decimal number of bytes from 0
// to 2^63-1. The input is skipped by reading it and counted in 64 bits, so
// any size a file or a pipe can have is honoured. The text is checked itself,
// since the conversion would turn a number past the range into its largest
// value without a word.
const CLI::Validator kByteCount(
    [](std::string& text) -> std::string {
      int64_t value = 0;
      const char* end = text.data() + text.size();
      const auto [stop, error] = std::from_chars(text.data(), end, value);
      if (text.empty() || error != std::errc() || stop != end || value < 0)
        return "not a number of bytes from 0 to 9223372036854775807: " + text;
      return "";
    },
    "BYTES", "byte count");

int Deflate(int level) {
  Deflater deflater(level);
  HeldOutput output(kOutputHold);
  std::string chunk, out;
  bool write_ok = true;
  while (ReadInputChunk(chunk)) {
    deflater.Update(chunk, out);
    write_ok = output.Add(out) && write_ok;
    out.clear();
  }
  if (InputFailed()) {
    std::fprintf(stderr, "tovik deflate: cannot read standard input\n");
    return kExitFailure;
  }
  const bool sound = deflater.Finish(out) == kStatusOk;
  // The stream may be no longer than the input; that is known only at the
  // end, so a stream past the held output has gone out already.
  if (!sound || deflater.total_out() > deflater.total_in()) {
    std::fprintf(stderr,
                 "tovik deflate: the zlib stream would be longer than the "
                 "input (%llu bytes); %s\n",
                 static_cast<unsigned long long>(deflater.total_in()),
                 output.started() ? "the bytes already written are not a "
                                    "valid stream, discard them"
                                  : "nothing was written");
    return kExitFailure;
  }
  write_ok = output.Add(out) && output.Release() && write_ok;
  if (!write_ok) {
    std::fprintf(stderr, "tovik deflate: cannot write standard output\n");
    return kExitFailure;
  }
  return kExitOk;
}

// Input is standard input read from a given offset, with bytes handed back
// for a second try: the slice's first bytes stay kept until Forget.
class Input {
 public:
  // Skip drops |n| bytes; false when the input ends first.
  bool Skip(uint64_t n) {
    while (n > 0) {
      if (!Load()) return false;
      const size_t drop =
          static_cast<size_t>(std::min<uint64_t>(n, view_.size()));
      view_.remove_prefix(drop);
      n -= drop;
    }
    return true;
  }
  // Load makes view() hold at least one byte; false at the end of input.
  bool Load() {
    if (!view_.empty()) return true;
    if (!ReadInputChunk(chunk_)) return false;
    total_ += chunk_.size();
    if (keeping_) kept_ += chunk_;
    view_ = chunk_;
    return true;
  }
  // Peek loads until view() holds |n| bytes or the input ends.
  bool Peek(size_t n) {
    if (!Load()) return false;
    while (view_.size() < n) {
      std::string more;
      if (!ReadInputChunk(more)) return false;
      total_ += more.size();
      if (keeping_) kept_ += more;
      joined_.assign(view_);
      joined_ += more;
      view_ = joined_;
    }
    return true;
  }
  std::string_view& view() { return view_; }
  uint64_t total() const { return total_; }
  // Keep starts keeping every byte from the front of view().
  void Keep() {
    keeping_ = true;
    kept_.assign(view_);
  }
  // Rewind puts the kept bytes back in front; false when some were
  // forgotten.
  bool Rewind() {
    if (!keeping_) return false;
    rewound_.swap(kept_);
    kept_ = rewound_;
    view_ = rewound_;
    return true;
  }
  void Forget() {
    keeping_ = false;
    std::string().swap(kept_);
  }
  size_t kept() const { return kept_.size(); }

 private:
  std::string chunk_, joined_, kept_, rewound_;
  std::string_view view_;
  uint64_t total_ = 0;
  bool keeping_ = false;
};

constexpr unsigned char kGzipMagic0 = 0x1F, kGzipMagic1 = 0x8B;

// SkipGzipHeader moves past a member's header, which the codec's reader
// checks, without holding it. False when input ends inside it or the header
// is refused, which it reports.
bool SkipGzipHeader(Input& input) {
  const uint64_t at = input.total() - input.view().size();
  internal::GzipHeaderReader header;
  for (;;) {
    if (!input.Load()) return false;
    size_t taken;
    const auto progress = header.Update(input.view(), taken);
    input.view().remove_prefix(taken);
    if (progress == internal::GzipHeaderReader::Progress::kDone) return true;
    if (progress == internal::GzipHeaderReader::Progress::kBad) {
      std::fprintf(stderr,
                   "tovik inflate: the gzip header at offset %llu is refused: "
                   "%s\n",
                   static_cast<unsigned long long>(at), header.problem());
      return false;
    }
  }
}

int InflateFailure(int64_t offset, bool started) {
  std::fprintf(stderr,
               "tovik inflate: no complete zlib stream, gzip member or raw "
               "deflate data at offset %" PRId64
               " (cut short, damaged, or a gzip check that does not "
               "match); %s\n",
               offset,
               started ? "the bytes already written are not the whole data, "
                         "discard them"
                       : "nothing was written");
  return kExitFailure;
}

int NotAMember(uint64_t at, bool started) {
  std::fprintf(stderr,
               "tovik inflate: the bytes at offset %llu, after a gzip member, "
               "are not another gzip member; %s\n",
               static_cast<unsigned long long>(at),
               started ? "the bytes already written are only the members "
                         "before them, discard them"
                       : "nothing was written");
  return kExitFailure;
}

int Inflate(int64_t offset, int64_t length) {
  Input input;
  HeldOutput output(kOutputHold);
  // Fail reads the input to its end first: a range past the end is the
  // error to report, whatever the data.
  auto fail = [&] {
    while (input.Load()) input.view() = {};
    const uint64_t end =
        static_cast<uint64_t>(offset) + static_cast<uint64_t>(length);
    if (InputFailed() || end <= input.total())
      return InflateFailure(offset, output.started());
    std::fprintf(stderr,
                 "tovik inflate: --offset %" PRId64 " and --length %" PRId64
                 " reach past the end of the input (%llu bytes)%s\n",
                 offset, length, static_cast<unsigned long long>(input.total()),
                 output.started() ? "; the bytes already written are not "
                                    "the whole data, discard them"
                                  : "");
    return kExitFailure;
  };
  if (!input.Skip(static_cast<uint64_t>(offset))) return fail();
  const bool gzip =
      input.Peek(2) &&
      static_cast<unsigned char>(input.view()[0]) == kGzipMagic0 &&
      static_cast<unsigned char>(input.view()[1]) == kGzipMagic1;
  int window_bits = 15;
  // A gzip member runs to the end of the input, whatever --length says.
  uint64_t left =
      gzip || length == 0 ? UINT64_MAX : static_cast<uint64_t>(length);
  if (gzip) {
    if (!SkipGzipHeader(input)) return fail();
    window_bits = -15;
  }

  // The data is tried as one framing and, on a data error, as the other,
  // from its start again: its first bytes stay kept, and output held, until
  // either passes kOutputHold.
  input.Load();
  input.Keep();
  uLong crc = crc32(0, Z_NULL, 0);
  uint64_t used = 0, size = 0;  // data bytes taken, bytes inflated
  bool retried = false, write_failed = false;
  auto inflater = std::make_unique<Inflater>(window_bits);
  std::string out;
  for (;;) {  // once, or once per gzip member
    for (;;) {
      std::string_view& view = input.view();
      const bool more = used < left && (!view.empty() || input.Load());
      const std::string_view piece =
          more ? view.substr(0, static_cast<size_t>(std::min<uint64_t>(
                                    view.size(), left - used)))
               : std::string_view();
      size_t taken;
      out.clear();
      if (inflater->Update(piece, out, taken) != kStatusOk) {
        if (inflater->data_error() && !retried && input.Rewind()) {
          retried = true;
          window_bits = -window_bits;
          inflater = std::make_unique<Inflater>(window_bits);
          crc = crc32(0, Z_NULL, 0);
          used = size = 0;
          continue;
        }
        return fail();
      }
      view.remove_prefix(taken);
      used += taken;
      crc =
          crc32_z(crc, reinterpret_cast<const Bytef*>(out.data()), out.size());
      size += out.size();
      if (!output.Add(out)) write_failed = true;
      if (output.started() || input.kept() > kOutputHold) input.Forget();
      if (inflater->finished()) break;
      if (!more && out.empty()) break;  // the data ended before the stream
    }
    if (!inflater->finished()) return fail();
    if (gzip) {
      // The trailer follows the deflate data: CRC-32, then the size modulo
      // 2^32, both little-endian.
      if (!input.Peek(8)) return fail();
      const auto* t =
          reinterpret_cast<const unsigned char*>(input.view().data());
      auto le32 = [t](int at) {
        return uint32_t{t[at]} | uint32_t{t[at + 1]} << 8 |
               uint32_t{t[at + 2]} << 16 | uint32_t{t[at + 3]} << 24;
      };
      if (le32(0) != static_cast<uint32_t>(crc) ||
          le32(4) != static_cast<uint32_t>(size))
        return fail();
      input.view().remove_prefix(8);
      // Members follow one another to the end of the input, as concatenated
      // files are; what follows a member is another one or nothing at all.
      if (!input.Load()) break;
      const uint64_t at = input.total() - input.view().size();
      if (!input.Peek(2) ||
          static_cast<unsigned char>(input.view()[0]) != kGzipMagic0 ||
          static_cast<unsigned char>(input.view()[1]) != kGzipMagic1)
        return NotAMember(at, output.started());
      if (!SkipGzipHeader(input)) return fail();
      // Only the first member's data may be tried in the other framing.
      input.Forget();
      retried = true;
      inflater = std::make_unique<Inflater>(window_bits);
      crc = crc32(0, Z_NULL, 0);
      size = 0;
      continue;
    }
    break;
  }
  // The range must lie inside the input even when the data ends early.
  while (input.Load()) input.view() = {};
  if (InputFailed() ||
      static_cast<uint64_t>(offset) + static_cast<uint64_t>(length) >
          input.total())
    return fail();
  if (!output.Release() || write_failed) {
    std::fprintf(stderr, "tovik inflate: cannot write standard output\n");
    return kExitFailure;
  }
  return kExitOk;
}

}  // namespace

void AddCompressCommands(CLI::App& app, int& status) {
  // The callbacks own the option values, which they read after parsing.
  struct Options {
    int level = -1;
    int64_t offset = 0, length = 0;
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
      "Decompress the zlib stream, gzip members or raw deflate data that "
      "start at --offset in standard input; write the bytes to standard "
      "output. gzip members follow one another to the end of the input; "
      "other bytes after a member are an error");
  inflate
      ->add_option("--offset", options->offset,
                   "where the data starts (default 0)")
      ->check(kByteCount);
  inflate
      ->add_option("--length", options->length,
                   "bytes of data, 0 for the rest of the input (default); "
                   "gzip members always run to the end")
      ->check(kByteCount);
  inflate->callback([&status, options] {
    status = Inflate(options->offset, options->length);
  });
}

}  // namespace tovik::tool
