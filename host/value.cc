// value.cc -- printing a Value.

#include "host/value.h"

namespace tovik::host {

// Only the field that matches the kind is printed; arrays and dictionaries carry no elements, so
// they print a fixed placeholder.
std::ostream& operator<<(std::ostream& out, const Value& value) {
  switch (value.kind) {
    case ValueKind::kUndefined:
      return out << "undefined";
    case ValueKind::kNull:
      return out << "null";
    case ValueKind::kBool:
      return out << (value.boolean ? "true" : "false");
    case ValueKind::kInt:
      return out << value.integer;
    case ValueKind::kDouble:
      return out << value.number;
    case ValueKind::kString:
      out << '"';
      for (unsigned char c : value.bytes) {
        // Printable ASCII other than the quote and backslash prints as itself; every other byte,
        // each byte of a multibyte sequence too, prints as \x and two lowercase hex digits, so a
        // quote prints as \x22.
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
          out << c;
        } else {
          static constexpr char kHex[] = "0123456789abcdef";
          out << "\\x" << kHex[c >> 4] << kHex[c & 15];
        }
      }
      return out << '"';
    case ValueKind::kArray:
      return out << "[array]";
    case ValueKind::kDictionary:
      return out << "{dictionary}";
    case ValueKind::kArrayBuffer:
      return out << "ArrayBuffer(" << value.bytes.size() << ")";
  }
  // Reached only for a kind outside the enumerators.
  return out;
}

}  // namespace tovik::host
