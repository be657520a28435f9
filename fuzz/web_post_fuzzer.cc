// web_post_fuzzer.cc -- arbitrary bytes posted through the worker's C surface
// as a page value's byte form. Nothing escapes the call; bytes that are not
// exactly one value are refused with no effect; a value that is taken has
// one spelling only (it encodes back to the input), and gets one reply when
// it is a UTF-8 string and none otherwise.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "host/utf8.h"
#include "web/bridge.h"
#include "web/wire_value.h"

namespace {

using tovik::web::WireTag;
using tovik::web::WireValue;

std::string U32(uint32_t n) {
  std::string out(4, '\0');
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>(n >> (8 * i));
  return out;
}

// Encode spells |v| in the byte form, as the worker does.
std::string Encode(const WireValue& v) {
  std::string out(1, static_cast<char>(v.tag));
  switch (v.tag) {
    case WireTag::kInt32:
      out.append(U32(static_cast<uint32_t>(v.int_value)));
      break;
    case WireTag::kDouble: {
      uint64_t bits;
      std::memcpy(&bits, &v.double_value, sizeof bits);
      out.append(U32(static_cast<uint32_t>(bits)));
      out.append(U32(static_cast<uint32_t>(bits >> 32)));
      break;
    }
    case WireTag::kString:
    case WireTag::kArrayBuffer:
      out.append(U32(static_cast<uint32_t>(v.bytes.size())));
      out.append(v.bytes);
      break;
    default:
      break;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int id = tovik_web_create();
  TOVIK_FUZZ_CHECK(id > 0);
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto decoded = tovik::web::DecodeWireValue(input);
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
  const bool answered = decoded->tag == WireTag::kString &&
                        tovik::host::IsValidUtf8(decoded->bytes);
  TOVIK_FUZZ_CHECK(replies == (answered ? 1 : 0));
  return 0;
}
