// host_command.cc -- `tovik host`: runs the module in the host with one
// embedding element and relays messages between it and a terminal or pipe.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/host.h"
#include "host/value_json.h"
#include "tools/commands.h"
#include "tools/line_reader.h"
#ifdef TOVIK_HOST_STATIC_MODULE
#include "host/static_module.h"
#else
#include "host/module_library.h"
#include "tools/module_path.h"
#endif

namespace tovik::tool {
namespace {

using host::Value;

// The longest line that can be a message (the module counts lengths in 32
// bits); a longer one is refused unread, and --max-line cannot go past it.
constexpr size_t kMaxLine = static_cast<size_t>(std::min<uint64_t>(
    host::Host::kMaxStringLength - 1, std::numeric_limits<size_t>::max()));

struct HostArgs {
  bool json = false;
  std::string module_path;
  size_t max_line = kMaxLine;
};

// ParseByteCount reads |text| as a count of bytes: digits, then K, M or G
// (either case) for 2^10, 2^20 or 2^30. Returns nothing for anything else,
// for zero, and for counts over kMaxLine.
std::optional<size_t> ParseByteCount(std::string_view text) {
  uint64_t unit = 1;
  if (!text.empty()) {
    switch (text.back()) {
      case 'K':
      case 'k':
        unit = uint64_t{1} << 10;
        break;
      case 'M':
      case 'm':
        unit = uint64_t{1} << 20;
        break;
      case 'G':
      case 'g':
        unit = uint64_t{1} << 30;
        break;
      default:
        break;
    }
    if (unit != 1) text.remove_suffix(1);
  }
  if (text.empty()) return std::nullopt;
  uint64_t count = 0;
  for (const char c : text) {
    // Past kMaxLine already means a refusal, so the sum cannot overflow.
    if (c < '0' || c > '9' || count > kMaxLine) return std::nullopt;
    count = count * 10 + static_cast<uint64_t>(c - '0');
  }
  if (count == 0 || count > kMaxLine / unit) return std::nullopt;
  return static_cast<size_t>(count * unit);
}

// Put writes |text| to standard output; an empty view may hold no pointer
// at all, which fwrite must not be given.
bool Put(std::string_view text) {
  return text.empty() ||
         std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
}

bool WriteLine(std::string_view text) {
  return Put(text) && std::fputc('\n', stdout) != EOF;
}

// WritePlainLine writes |text| on one line, with its line breaks and
// backslashes escaped ("\n", "\r", "\\"), so that a reply can never pass
// for more than one. Written piece by piece: a long reply is not copied.
bool WritePlainLine(std::string_view text) {
  size_t done = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const char* escaped = c == '\\'   ? "\\\\"
                          : c == '\n' ? "\\n"
                          : c == '\r' ? "\\r"
                                      : nullptr;
    if (escaped == nullptr) continue;
    if (!Put(text.substr(done, i - done)) || !Put({escaped, 2})) return false;
    done = i + 1;
  }
  return WriteLine(text.substr(done));
}

void Note(size_t line_number, const char* what) {
  std::fprintf(stderr, "tovik host: line %zu: %s\n", line_number, what);
}

// ToMessage makes the value to post from |line|, whose bytes it takes over.
// In JSON mode a line that gives no value is noted on standard error and
// false returned.
bool ToMessage(std::string& line, bool json_mode, size_t number,
               Value& message) {
  if (!json_mode) {
    message = Value::String(std::move(line));
    return true;
  }
  switch (host::ValueFromJson(std::move(line), message)) {
    case host::kJsonOk:
      return true;
    case host::kJsonTooDeep:
      std::fprintf(stderr,
                   "tovik host: line %zu: arrays or objects nested more than "
                   "%zu deep; skipped\n",
                   number, host::kMaxJsonDepth);
      return false;
    case host::kJsonLoneSurrogate:
      Note(number,
           "a string with a lone surrogate (a \\u escape of half a pair), "
           "which has no UTF-8 form; skipped");
      return false;
    default:
      Note(number, "not a JSON value; skipped");
      return false;
  }
}

int Relay(host::Host& host, PP_Instance instance, const HostArgs& args) {
  const bool json_mode = args.json;
  LineReader reader(
      STDIN_FILENO, [] { std::fflush(stdout); }, args.max_line);
  // Said once: every line over the limit gets the same note.
  const std::string too_long = args.max_line == kMaxLine
                                   ? "4 GiB or longer; refused, no reply"
                                   : "longer than --max-line (" +
                                         std::to_string(args.max_line) +
                                         " bytes); refused, no reply";
  std::string line;
  bool output_ok = true;
  // A flush before a wait that fails leaves only the stream's error flag;
  // the relay stops there rather than answer into output that is gone.
  while (output_ok && std::ferror(stdout) == 0 && reader.Next(line)) {
    const size_t number = reader.line_number();
    // In plain mode every line gets exactly one line back; |why| says why a
    // line got an empty one.
    const char* why = nullptr;
    bool told = false;  // a lost string message, or any lost line, is told
    std::vector<Value> replies;
    if (reader.dropped() == LineReader::Drop::kTooLong) {
      why = too_long.c_str();
    } else if (reader.dropped() == LineReader::Drop::kNoMemory) {
      why = "dropped for lack of memory; no reply";
    } else {
      try {
        Value message;
        if (!ToMessage(line, json_mode, number, message)) continue;
        told = message.is_string();
        if (!host.Post(instance, std::move(message))) {
          std::fprintf(stderr, "tovik host: the module takes no messages\n");
          return kExitFailure;
        }
        replies = host.TakeReplies(instance);
        // The host left the bytes of a string it delivered as null; the
        // bytes it took are gone, so only a refused line is checked again.
        if (replies.empty())
          why = told && !host.TakesString(message.bytes)
                    ? "not UTF-8; no reply"
                    : "no reply (the module dropped it, maybe for lack "
                      "of memory)";
      } catch (const std::bad_alloc&) {
        replies.clear();
        told = true;
        why = "dropped for lack of memory; no reply";
      }
      // A long line's buffer is not kept for the next, shorter ones.
      std::string().swap(line);
    }
    if (json_mode) {
      // JSON mode prints what came back and nothing else; a value that is
      // not a string gets no reply by design, so only a string's loss is told.
      if (why != nullptr &&
          (told || reader.dropped() != LineReader::Drop::kNone))
        Note(number, why);
      for (Value& reply : replies)
        output_ok = output_ok && WriteLine(host::ValueToJson(std::move(reply)));
      continue;
    }
    if (why != nullptr) {
      Note(number, why);
      output_ok = WriteLine({});
      continue;
    }
    const Value& reply = replies.front();
    if (!reply.is_string()) Note(number, "the reply was not UTF-8 (null)");
    if (replies.size() > 1)
      Note(number, "more than one reply; only the first printed");
    output_ok = reply.is_string() ? WritePlainLine(reply.bytes) : WriteLine({});
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0 || !output_ok) {
    std::fprintf(stderr, "tovik host: cannot write the replies\n");
    return kExitFailure;
  }
  if (reader.failed()) {
    std::fprintf(stderr, "tovik host: cannot read standard input\n");
    return kExitFailure;
  }
  return kExitOk;
}

int RunHost(const HostArgs& args) {
  host::ModuleEntryPoints entry;
#ifdef TOVIK_HOST_STATIC_MODULE
  if (!args.module_path.empty()) {
    std::fprintf(stderr,
                 "tovik host: this build has the module linked in; --module "
                 "is not available\n");
    return kExitUsage;
  }
  entry = host::StaticModuleEntryPoints();
#else
  const std::string path =
      args.module_path.empty() ? DefaultModulePath() : args.module_path;
  std::string error;
  std::unique_ptr<host::ModuleLibrary> library =
      host::ModuleLibrary::Open(path, error);
  if (!library) {
    std::fprintf(stderr, "tovik host: cannot load the module: %s\n",
                 error.c_str());
    return kExitFailure;
  }
  entry = library->entry_points();
#endif
  // The host goes before the library that holds its entry points.
  host::Host host(entry);
  if (const int32_t result = host.Start(); result != PP_OK) {
    std::fprintf(stderr, "tovik host: the module failed to start (%d)\n",
                 static_cast<int>(result));
    return kExitFailure;
  }
  const PP_Instance instance = host.CreateInstance();
  if (instance == 0) {
    std::fprintf(stderr, "tovik host: the module refused the instance\n");
    return kExitFailure;
  }
  return Relay(host, instance, args);
}

}  // namespace

void AddHostCommands(CLI::App& app, int& status) {
  auto args = std::make_shared<HostArgs>();
  CLI::App* host = app.add_subcommand(
      "host",
      "Run the module with one element: each line of standard input is "
      "posted as a message and answered by exactly one line: the reply, with "
      "its backslashes, line feeds and carriage returns written as \\\\, "
      "\\n and \\r; or an empty line, with a note on standard error, for a "
      "line that gets no reply (not UTF-8, over --max-line, or dropped for "
      "lack of memory)");
  host->add_flag("--json", args->json,
                 "Read each line as a JSON value and print replies as JSON "
                 "strings, exactly (null where the host made the reply null); "
                 "values other than strings get no reply, and are checked "
                 "but not built, nested at most " +
                     std::to_string(host::kMaxJsonDepth) + " deep");
  host->add_option("--max-line", args->max_line,
                   "Refuse lines longer than BYTES as soon as they pass it, "
                   "reading on to the next line; K, M or G after the number "
                   "count 2^10, 2^20 or 2^30 (default: lines of 4 GiB or "
                   "more are refused)")
      ->type_name("BYTES")
      // Rewritten as the plain count before the option takes it.
      ->transform(CLI::Validator(
          [](std::string& text) -> std::string {
            const std::optional<size_t> count = ParseByteCount(text);
            if (!count)
              return "a byte count from 1 to " + std::to_string(kMaxLine) +
                     ", with K, M or G after it if wanted, not '" + text + "'";
            text = std::to_string(*count);
            return {};
          },
          ""));
  host->add_option("--module", args->module_path,
                   "Module binary to load (default: the one built beside "
                   "this program)");
  host->callback([&status, args] { status = RunHost(*args); });
}

}  // namespace tovik::tool
