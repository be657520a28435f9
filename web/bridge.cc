// bridge.cc -- the worker's C surface over the module's message handling.

#include "web/bridge.h"

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "codec/sealing.h"
#include "web/wire_value.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#define TOVIK_WEB_EXPORT EMSCRIPTEN_KEEPALIVE
#else
#define TOVIK_WEB_EXPORT
#endif

namespace tovik::web {
namespace {

struct Reply {
  bool is_null = false;
  std::string bytes;
};

struct Bridge {
  int next_id = 1;
  std::map<int, std::deque<Reply>> instances;
  Reply taken;
};

Bridge& TheBridge() {
  static Bridge* bridge = new Bridge;
  return *bridge;
}

// Walks the text one encoded character at a time: n is the number of continuation bytes the lead
// byte announces and cp collects the code point. For example, C3 A9 gives n = 1, cp = 0x03, then
// (0x03 << 6) | 0x29 = 0xE9, which is at least kMin[1] = 0x80 and so is accepted.
bool IsUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    size_t n;
    uint32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      n = 1, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      n = 2, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      n = 3, cp = c & 0x07;
    } else {
      return false;
    }
    // Needs n + 1 bytes from i on; a sequence cut off at the end of the text fails here before any
    // byte past the end is read.
    if (s.size() - i <= n) return false;
    for (size_t k = 1; k <= n; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    constexpr uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms (C0 80 decodes to 0, below 0x80), values past 0x10FFFF and the
    // surrogate range.
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += n + 1;
  }
  return true;
}

// Splits at the first '|'. "encrypt|abc" gives command "encrypt" and argument "abc"; with no bar,
// both the command and the argument are the whole text.
std::string Answer(const std::string& text) {
  const size_t bar = text.find('|');
  const std::string command = text.substr(0, bar);
  std::string argument = bar == std::string::npos ? text : text.substr(bar + 1);
  std::string out;
  if (command == "getip") return "locip|127.0.0.1";
  if (command == "decrypt") {
    DecryptText(argument, out);
    TrimZeroFill(out);
    return "decrypted|" + out;
  }
  if (command == "encrypt") {
    EncryptText(argument, out);
    return "encrypted|" + out;
  }
  return "unknown cmd";
}

}  // namespace
}  // namespace tovik::web

using tovik::web::TheBridge;

extern "C" {

// Ids start at 1 and only grow, so 0 is never a valid id and an id is never reused; operator[]
// creates the empty reply queue.
TOVIK_WEB_EXPORT int tovik_web_create(void) {
  auto& bridge = TheBridge();
  const int id = bridge.next_id++;
  bridge.instances[id];
  return id;
}

TOVIK_WEB_EXPORT void tovik_web_destroy(int id) {
  TheBridge().instances.erase(id);
}

// Returns 0 for an unknown id or bytes that do not decode, and 1 otherwise. Only a string value
// queues a reply; other tags are accepted without one.
TOVIK_WEB_EXPORT int tovik_web_post(int id, const uint8_t* encoded,
                                    size_t length) {
  auto& bridge = TheBridge();
  auto it = bridge.instances.find(id);
  if (it == bridge.instances.end()) return 0;
  auto value = tovik::web::DecodeWireValue(
      {reinterpret_cast<const char*>(encoded), length});
  if (!value) return 0;
  if (value->tag == tovik::web::WireTag::kString) {
    std::string reply = tovik::web::Answer(value->bytes);
    // A reply that is not valid UTF-8 is queued as null with no bytes.
    const bool is_null = !tovik::web::IsUtf8(reply);
    it->second.push_back({is_null, is_null ? std::string() : reply});
  }
  return 1;
}

// Returns -1 when the id is unknown or nothing is pending. Otherwise the oldest reply moves into
// the one shared slot, replacing the previous one, and the call returns 1 for a string or 0 for
// null.
TOVIK_WEB_EXPORT int tovik_web_take_reply(int id) {
  auto& bridge = TheBridge();
  auto it = bridge.instances.find(id);
  if (it == bridge.instances.end() || it->second.empty()) return -1;
  bridge.taken = std::move(it->second.front());
  it->second.pop_front();
  return bridge.taken.is_null ? 0 : 1;
}

// Reads the shared slot, so the pointer holds only until the next successful take replaces it.
TOVIK_WEB_EXPORT const char* tovik_web_reply_data(void) {
  return TheBridge().taken.bytes.data();
}

TOVIK_WEB_EXPORT size_t tovik_web_reply_size(void) {
  return TheBridge().taken.bytes.size();
}

}  // extern "C"
