// scan_command.cc -- `tovik scan`: walks standard input field by field between
// two markers and prints each field.

#include <tovik/field_scanner.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "tools/commands.h"
#include "tools/io.h"

namespace tovik::tool {
namespace {

struct ScanOptions {
  std::string first_marker;
  std::string second_marker;
  bool zero_terminated = false;
};

int Scan(const ScanOptions& options) {
  // The scanner would take an empty marker for a missing field and print
  // nothing; a caller who passed one has made a mistake, so say so.
  if (options.first_marker.empty() || options.second_marker.empty()) {
    std::fprintf(stderr, "tovik scan: a marker must not be empty\n");
    return kExitUsage;
  }
  // The scanner counts in int32_t: reading stops as soon as the input is
  // longer than that, rather than holding all of it only to refuse it.
  constexpr size_t kMaxInput =
      static_cast<size_t>(std::numeric_limits<int32_t>::max());
  std::string in, chunk;
  errno = 0;
  while (ReadInputChunk(chunk)) {
    if (chunk.size() > kMaxInput - in.size()) {
      std::fprintf(stderr, "tovik scan: input longer than %zu bytes\n",
                   kMaxInput);
      return kExitFailure;
    }
    in += chunk;
  }
  if (InputFailed()) {
    std::fprintf(stderr, "tovik scan: cannot read standard input: %s\n",
                 std::strerror(errno));
    return kExitFailure;
  }
  // The input may hold zero bytes, so the scanner is always given its count.
  const char* cursor = in.data();
  auto remaining = static_cast<int32_t>(in.size());
  const char end = options.zero_terminated ? '\0' : '\n';
  std::string out;
  const char* field;
  int32_t length;
  while ((length = ScanDelimitedField(&field, options.first_marker.c_str(),
                                      options.second_marker.c_str(), &cursor,
                                      &remaining)) >= 0 &&
         field != nullptr) {
    out.append(field, static_cast<size_t>(length));
    out.push_back(end);
  }
  if (!WriteOutput(out)) {
    std::fprintf(stderr, "tovik scan: cannot write standard output\n");
    return kExitFailure;
  }
  return kExitOk;
}

}  // namespace

void AddScanCommand(CLI::App& app, int& status) {
  // The callback runs during parsing, after this function has returned.
  auto options = std::make_shared<ScanOptions>();
  CLI::App* scan = app.add_subcommand(
      "scan",
      "Print every field of standard input that lies between FIRST and the "
      "next SECOND after it, one per line; exits 0 also when there is none");
  scan->add_option("FIRST", options->first_marker, "Marker that opens a field")
      ->required();
  scan->add_option("SECOND", options->second_marker,
                   "Marker that closes a field")
      ->required();
  scan->add_flag("-0", options->zero_terminated,
                 "End each field with a zero byte instead of a line break");
  scan->callback([&status, options] { status = Scan(*options); });
}

}  // namespace tovik::tool
