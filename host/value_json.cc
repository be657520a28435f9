// value_json.cc -- page values from and to JSON text.

#include "host/value_json.h"

#include <bitset>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <string_view>
#include <system_error>
#include <utility>

#include "host/utf8.h"

namespace tovik::host {

using nlohmann::json;

namespace {

// JsonScanner checks that a text is one JSON value, building nothing: it
// keeps its place, and a bit for each open array or object, bounded by
// kMaxJsonDepth, so a deep or long value costs no memory of its own.
class JsonScanner {
 public:
  explicit JsonScanner(std::string_view text) : text_(text) {}

  // Scan checks the whole text; returns a kJson status.
  int Scan() {
    SkipSpace();
    size_t depth = 0;
    for (;;) {
      // At the start of a value.
      if (at_end()) return kJsonNotJson;
      const char c = text_[pos_];
      if (c == '[' || c == '{') {
        if (depth == kMaxJsonDepth) return kJsonTooDeep;
        in_object_[depth++] = c == '{';
        ++pos_;
        SkipSpace();
        if (Take(c == '{' ? '}' : ']')) {
          --depth;
        } else {
          if (c == '{' && !Key()) return kJsonNotJson;
          continue;
        }
      } else if (!Scalar()) {
        return kJsonNotJson;
      }
      // After a value: the next element or member, or the ends of the arrays
      // and objects it closes.
      for (;;) {
        SkipSpace();
        if (depth == 0) return at_end() ? kJsonOk : kJsonNotJson;
        const bool object = in_object_[depth - 1];
        if (Take(',')) {
          SkipSpace();
          if (object && !Key()) return kJsonNotJson;
          break;
        }
        if (!Take(object ? '}' : ']')) return kJsonNotJson;
        --depth;
      }
    }
  }

  // lone_surrogate says whether a string scanned so far held a \u escape of
  // half a surrogate pair.
  bool lone_surrogate() const { return lone_surrogate_; }

 private:
  bool at_end() const { return pos_ == text_.size(); }

  bool Take(char c) {
    if (at_end() || text_[pos_] != c) return false;
    ++pos_;
    return true;
  }

  bool TakeWord(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  void SkipSpace() {
    while (!at_end() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                         text_[pos_] == '\n' || text_[pos_] == '\r'))
      ++pos_;
  }

  // Key takes an object's member name and its colon, and the space after.
  bool Key() {
    if (!String()) return false;
    SkipSpace();
    if (!Take(':')) return false;
    SkipSpace();
    return true;
  }

  bool Scalar() {
    switch (text_[pos_]) {
      case '"':
        return String();
      case 't':
        return TakeWord("true");
      case 'f':
        return TakeWord("false");
      case 'n':
        return TakeWord("null");
      default:
        return Number();
    }
  }

  bool Digits() {
    const size_t start = pos_;
    while (!at_end() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
    return pos_ != start;
  }

  bool Number() {
    Take('-');
    if (Take('0')) {
      // No leading zeros.
    } else if (at_end() || text_[pos_] < '1' || text_[pos_] > '9' ||
               !Digits()) {
      return false;
    }
    if (Take('.') && !Digits()) return false;
    if (Take('e') || Take('E')) {
      if (!Take('+')) Take('-');
      if (!Digits()) return false;
    }
    return true;
  }

  // Hex4 reads the four hex digits of a \u escape.
  bool Hex4(unsigned& unit) {
    unit = 0;
    for (int i = 0; i < 4; ++i, ++pos_) {
      if (at_end()) return false;
      const char c = text_[pos_];
      unsigned digit;
      if (c >= '0' && c <= '9') {
        digit = static_cast<unsigned>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        digit = static_cast<unsigned>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        digit = static_cast<unsigned>(c - 'A' + 10);
      } else {
        return false;
      }
      unit = unit * 16 + digit;
    }
    return true;
  }

  bool String() {
    if (!Take('"')) return false;
    for (;;) {
      // Runs of plain bytes are checked as UTF-8 all at once: a quote, a
      // backslash or a control byte never sits inside a multibyte sequence.
      const size_t start = pos_;
      while (!at_end()) {
        const auto byte = static_cast<unsigned char>(text_[pos_]);
        if (byte == '"' || byte == '\\' || byte < 0x20) break;
        ++pos_;
      }
      if (!IsValidUtf8(text_.substr(start, pos_ - start))) return false;
      if (at_end()) return false;
      const char c = text_[pos_++];
      if (c == '"') return true;
      if (c != '\\' || at_end()) return false;  // a control byte, or cut short
      const char escape = text_[pos_++];
      if (escape != 'u') {
        if (std::string_view("\"\\/bfnrt").find(escape) ==
            std::string_view::npos)
          return false;
        continue;
      }
      unsigned unit;
      if (!Hex4(unit)) return false;
      if (unit >= 0xDC00 && unit <= 0xDFFF) {
        lone_surrogate_ = true;
      } else if (unit >= 0xD800 && unit <= 0xDBFF) {
        // A high half stands alone unless a low half's escape follows; what
        // follows instead is read on its own.
        const size_t after = pos_;
        unsigned low;
        if (TakeWord("\\u") && Hex4(low) && low >= 0xDC00 && low <= 0xDFFF)
          continue;
        pos_ = after;
        lone_surrogate_ = true;
      }
    }
  }

  std::string_view text_;
  size_t pos_ = 0;
  bool lone_surrogate_ = false;
  std::bitset<kMaxJsonDepth> in_object_;
};

// NumberValue gives the value of |token|, a number JSON takes (and strtod
// reads whole, up to the space or end after it), as a page reads it.
Value NumberValue(const char* token) {
  const char* end = token;
  while (*end == '-' || (*end >= '0' && *end <= '9')) ++end;
  const bool whole = *end != '.' && *end != 'e' && *end != 'E';
  int64_t n = 0;
  if (whole && std::from_chars(token, end, n).ec == std::errc() &&
      n >= std::numeric_limits<int32_t>::min() &&
      n <= std::numeric_limits<int32_t>::max())
    return Value::Int(static_cast<int32_t>(n));
  // Correctly rounded, and infinite past the largest double, as JSON.parse.
  return Value::Double(std::strtod(token, nullptr));
}

// ReadJson is ValueFromJson but for releasing |text|.
int ReadJson(std::string& text, Value& value) {
  JsonScanner scanner(text);
  if (const int status = scanner.Scan(); status != kJsonOk) return status;
  const size_t first = text.find_first_not_of(" \t\n\r");
  switch (text[first]) {
    case '"': {
      if (scanner.lone_surrogate()) return kJsonLoneSurrogate;
      json parsed = json::parse(text, nullptr, /*allow_exceptions=*/false);
      std::string().swap(text);  // the parsed string holds what is needed
      if (!parsed.is_string()) return kJsonNotJson;
      value = Value::String(std::move(parsed.get_ref<std::string&>()));
      break;
    }
    case 't':
      value = Value::Bool(true);
      break;
    case 'f':
      value = Value::Bool(false);
      break;
    case 'n':
      value = Value::Null();
      break;
    case '[':
      value = Value::Array();
      break;
    case '{':
      value = Value::Dictionary();
      break;
    default:
      value = NumberValue(text.c_str() + first);
      break;
  }
  return kJsonOk;
}

}  // namespace

int ValueFromJson(std::string&& text, Value& value) {
  const int status = ReadJson(text, value);
  std::string().swap(text);  // a long line is not kept for the next one
  return status;
}

std::string ValueToJson(Value&& value) {
  json out;
  switch (value.kind) {
    case ValueKind::kString:
      out = std::move(value.bytes);
      break;
    case ValueKind::kBool:
      out = value.boolean;
      break;
    case ValueKind::kInt:
      out = value.integer;
      break;
    case ValueKind::kDouble:
      out = value.number;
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

}  // namespace tovik::host
