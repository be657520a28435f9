// host_command.cc -- `tovik host`: runs the module in the host with one
// embedding element and relays messages between it and a terminal or pipe.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "host/host.h"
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
using host::ValueKind;
using nlohmann::json;

struct HostArgs {
  bool json = false;
  std::string module_path;
};

// JsonToValue posts a string as a string and every other JSON value as the
// value of the matching kind.
Value JsonToValue(const json& message) {
  switch (message.type()) {
    case json::value_t::string:
      return Value::String(message.get<std::string>());
    case json::value_t::boolean:
      return Value::Bool(message.get<bool>());
    case json::value_t::number_integer: {
      // Beyond 32 bits a page's number is a double.
      const auto n = message.get<int64_t>();
      if (n >= std::numeric_limits<int32_t>::min() &&
          n <= std::numeric_limits<int32_t>::max())
        return Value::Int(static_cast<int32_t>(n));
      return Value::Double(message.get<double>());
    }
    case json::value_t::number_unsigned: {
      // Read as unsigned: above INT64_MAX a signed read would wrap negative.
      const auto n = message.get<uint64_t>();
      if (n <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
        return Value::Int(static_cast<int32_t>(n));
      return Value::Double(message.get<double>());
    }
    case json::value_t::number_float:
      return Value::Double(message.get<double>());
    case json::value_t::array:
      return Value::Array();
    case json::value_t::object:
      return Value::Dictionary();
    default:
      return Value::Null();
  }
}

std::string ValueToJson(const Value& reply) {
  json out;
  switch (reply.kind) {
    case ValueKind::kString:
      out = reply.bytes;
      break;
    case ValueKind::kBool:
      out = reply.boolean;
      break;
    case ValueKind::kInt:
      out = reply.integer;
      break;
    case ValueKind::kDouble:
      out = reply.number;
      break;
    case ValueKind::kArray:
      out = json::array();
      break;
    case ValueKind::kDictionary:
      out = json::object();
      break;
    default:
      break;  // null
  }
  return out.dump(-1, ' ', false, json::error_handler_t::replace);
}

bool WriteLine(std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
         std::fputc('\n', stdout) != EOF;
}

int Relay(host::Host& host, PP_Instance instance, bool json_mode) {
  LineReader reader(STDIN_FILENO, [] { std::fflush(stdout); });
  std::string line;
  bool output_ok = true;
  while (output_ok && reader.Next(line)) {
    Value message;
    if (json_mode) {
      json parsed = json::parse(line, nullptr, /*allow_exceptions=*/false);
      if (parsed.is_discarded()) {
        std::fprintf(stderr,
                     "tovik host: line %zu: not a JSON value; skipped\n",
                     reader.line_number());
        continue;
      }
      message = JsonToValue(parsed);
    } else {
      message = Value::String(line);
    }
    if (!host.Post(instance, message)) {
      std::fprintf(stderr, "tovik host: the module takes no messages\n");
      return kExitFailure;
    }
    for (const Value& reply : host.TakeReplies(instance)) {
      // Plain mode prints a reply the host made null as an empty line, so
      // replies and lines stay one to one.
      output_ok = output_ok && WriteLine(json_mode ? ValueToJson(reply)
                                         : reply.is_string() ? reply.bytes
                                                             : std::string());
    }
  }
  if (std::fflush(stdout) != 0 || !output_ok) {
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
  return Relay(host, instance, args.json);
}

}  // namespace

void AddHostCommands(CLI::App& app, int& status) {
  auto args = std::make_shared<HostArgs>();
  CLI::App* host = app.add_subcommand(
      "host",
      "Run the module with one element: each line of standard input is "
      "posted as a message, each reply printed on its own line");
  host->add_flag("--json", args->json,
                 "Read each line as a JSON value and print replies as JSON "
                 "strings (null where the host made the reply null)");
  host->add_option("--module", args->module_path,
                   "Module binary to load (default: the one built beside "
                   "this program)");
  host->callback([&status, args] { status = RunHost(*args); });
}

}  // namespace tovik::tool
