// module_host_fuzzer.cc -- the module run in the host, linked in, fed a
// stream of arbitrary values and strings for two elements and for a handle
// it never made. Every string that reaches an element gets exactly one reply,
// the one the protocol gives; nothing else gets any; and no var is left
// alive or released twice.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <tovik/sealing.h>
#include "fuzz/fuzz_check.h"
#include "host/host.h"
#include "host/static_module.h"

namespace {

using tovik::host::Host;
using tovik::host::Value;

// ExpectedReply answers |request| by the protocol, spelled out plainly.
std::string ExpectedReply(const std::string& request) {
  const size_t bar = request.find('|');
  const std::string command = request.substr(0, bar);
  const std::string argument =
      bar == std::string::npos ? request : request.substr(bar + 1);
  if (command == "getip") return "locip|127.0.0.1";
  if (command == "encrypt") {
    std::string plain = argument, sealed;
    tovik::EncryptText(plain, sealed);
    return "encrypted|" + sealed;
  }
  if (command == "decrypt") {
    std::string opened;
    tovik::DecryptText(argument, opened);
    // Only the zero fill of the last block is dropped.
    for (int i = 0; i < 7 && !opened.empty() && opened.back() == '\0'; ++i)
      opened.pop_back();
    return "decrypted|" + opened;
  }
  return "unknown cmd";
}

// Reader hands out the fuzz input byte by byte; past its end, zeros.
struct Reader {
  std::string_view data;
  bool done() const { return data.empty(); }
  uint8_t Byte() {
    if (data.empty()) return 0;
    const auto b = static_cast<uint8_t>(data[0]);
    data.remove_prefix(1);
    return b;
  }
  std::string Bytes(size_t n) {
    std::string s(data.substr(0, n));
    data.remove_prefix(s.size());
    return s;
  }
};

// NextMessage reads one value: a kind byte (its top two bits pick the
// target), then for strings a length byte and the bytes.
Value NextMessage(Reader& in, uint8_t kind) {
  switch (kind & 15) {
    case 0:
    case 1:
    case 2:
      return Value::String(in.Bytes(in.Byte()));
    case 3:
      return Value::String("encrypt|" + in.Bytes(in.Byte()));
    case 4:
      return Value::String("decrypt|" + in.Bytes(in.Byte()));
    case 5:
      return Value::Int(static_cast<int8_t>(in.Byte()));
    case 6:
      return Value::Double(in.Byte() / 3.0);
    case 7:
      return Value::Bool(in.Byte() & 1);
    case 8:
      return Value::Null();
    case 9:
      return Value::Undefined();
    case 10:
      return Value::Array();
    case 11:
      return Value::Dictionary();
    default:
      return Value::ArrayBuffer(in.Bytes(in.Byte()));
  }
}

}  // namespace

// Input: a byte choosing the var interfaces offered, then messages.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{std::string_view(reinterpret_cast<const char*>(data), size)};
  tovik::host::HostOptions options;
  switch (in.Byte() % 3) {
    case 1:
      options.withheld_interfaces = {"PPB_Var;1.2"};
      break;
    case 2:
      options.withheld_interfaces = {"PPB_Var;1.2", "PPB_Var;1.1"};
      break;
  }
  tovik::host::Host host(tovik::host::StaticModuleEntryPoints(), options);
  TOVIK_FUZZ_CHECK(host.Start() == PP_OK);
  const PP_Instance elements[2] = {host.CreateInstance(),
                                   host.CreateInstance()};
  TOVIK_FUZZ_CHECK(elements[0] != 0 && elements[1] != 0);
  const PP_Instance stranger = elements[0] + elements[1] + 100;

  while (!in.done()) {
    const uint8_t kind = in.Byte();
    const Value message = NextMessage(in, kind);
    const int pick = kind >> 6;
    const PP_Instance target = pick < 2 ? elements[pick] : stranger;
    TOVIK_FUZZ_CHECK(host.Post(target, message));

    const std::vector<Value> replies = host.TakeReplies(target);
    if (target != stranger && message.is_string() &&
        Host::TakesString(message.bytes)) {
      TOVIK_FUZZ_CHECK(replies.size() == 1);
      const std::string expected = ExpectedReply(message.bytes);
      TOVIK_FUZZ_CHECK(replies[0] == (Host::TakesString(expected)
                                          ? Value::String(expected)
                                          : Value::Null()));
    } else {
      TOVIK_FUZZ_CHECK(replies.empty());
    }
    for (PP_Instance element : elements)
      TOVIK_FUZZ_CHECK(host.TakeReplies(element).empty());
    TOVIK_FUZZ_CHECK(host.live_var_refs() == 0);
  }
  host.DestroyInstance(elements[0]);
  host.DestroyInstance(elements[1]);
  TOVIK_FUZZ_CHECK(host.live_var_refs() == 0);
  TOVIK_FUZZ_CHECK(host.var_misuse() == 0);
  return 0;
}
