// web_post_fuzzer.cc -- arbitrary bytes posted through the worker's C surface
// as a page value's byte form. Nothing escapes the call; bytes that are not
// exactly one value are refused with no effect; a value that is taken has
// one spelling only (it encodes back to the input), and gets one reply when
// it is a string the host takes and none otherwise.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "host/host.h"
#include "host/value_wire.h"
#include "web/bridge/bridge.h"

namespace {

using tovik::host::Value;
using tovik::host::ValueKind;
using tovik::host::WireTag;

std::string U32(uint32_t n) {
  std::string out(4, '\0');
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>(n >> (8 * i));
  return out;
}

// Encode spells |v| in the byte form, as the worker does.
std::string Encode(const Value& v) {
  const auto tag = [](WireTag t) {
    return std::string(1, static_cast<char>(t));
  };
  switch (v.kind) {
    case ValueKind::kUndefined:
      return tag(WireTag::kUndefined);
    case ValueKind::kNull:
      return tag(WireTag::kNull);
    case ValueKind::kBool:
      return tag(v.boolean ? WireTag::kTrue : WireTag::kFalse);
    case ValueKind::kInt:
      return tag(WireTag::kInt32) + U32(static_cast<uint32_t>(v.integer));
    case ValueKind::kDouble: {
      uint64_t bits;
      std::memcpy(&bits, &v.number, sizeof bits);
      return tag(WireTag::kDouble) + U32(static_cast<uint32_t>(bits)) +
             U32(static_cast<uint32_t>(bits >> 32));
    }
    case ValueKind::kString:
      return tag(WireTag::kString) +
             U32(static_cast<uint32_t>(v.bytes.size())) + v.bytes;
    case ValueKind::kArray:
      return tag(WireTag::kArray);
    case ValueKind::kDictionary:
      return tag(WireTag::kDictionary);
    case ValueKind::kArrayBuffer:
      return tag(WireTag::kArrayBuffer) +
             U32(static_cast<uint32_t>(v.bytes.size())) + v.bytes;
  }
  return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int id = tovik_web_create();
  TOVIK_FUZZ_CHECK(id > 0);
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto decoded = tovik::host::ValueFromWire(input);
  const int result = tovik_web_post(id, data, size);
  int replies = 0;
  while (tovik_web_take_reply(id) >= 0) ++replies;

  if (!decoded) {
    TOVIK_FUZZ_CHECK(result == TOVIK_WEB_REFUSED);
    TOVIK_FUZZ_CHECK(replies == 0);
    return 0;
  }
  TOVIK_FUZZ_CHECK(Encode(*decoded) == input);
  TOVIK_FUZZ_CHECK(result == TOVIK_WEB_POSTED);
  const bool answered =
      decoded->is_string() && tovik::host::Host::TakesString(decoded->bytes);
  TOVIK_FUZZ_CHECK(replies == (answered ? 1 : 0));
  return 0;
}
