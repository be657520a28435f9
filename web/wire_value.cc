// wire_value.cc -- decoding the worker's byte form of page values.

#include "web/wire_value.h"

#include <cstring>

namespace tovik::web {
namespace {

// Cursor over the encoded bytes. Each read checks what is left before it touches the input, so it
// never reads past the end.
class Reader {
 public:
  explicit Reader(std::string_view in) : in_(in) {}

  bool AtEnd() const { return pos_ == in_.size(); }

  bool Byte(uint8_t& out) {
    if (pos_ >= in_.size()) return false;
    out = static_cast<uint8_t>(in_[pos_++]);
    return true;
  }

  // Little-endian: bytes 01 00 00 00 read as 1.
  bool U32(uint32_t& out) {
    if (in_.size() - pos_ < 4) return false;
    out = 0;
    for (int i = 3; i >= 0; --i)
      out = (out << 8) | static_cast<uint8_t>(in_[pos_ + i]);
    pos_ += 4;
    return true;
  }

  bool Bytes(std::string& out) {
    uint32_t length;
    if (!U32(length) || in_.size() - pos_ < length) return false;
    out.assign(in_.substr(pos_, length));
    pos_ += length;
    return true;
  }

  // Eight little-endian bytes form the bit pattern, which memcpy copies into the double unchanged.
  bool Double(double& out) {
    uint64_t bits = 0;
    if (in_.size() - pos_ < 8) return false;
    for (int i = 7; i >= 0; --i)
      bits = (bits << 8) | static_cast<uint8_t>(in_[pos_ + i]);
    pos_ += 8;
    std::memcpy(&out, &bits, sizeof out);
    return true;
  }

  // Counts are checked against what is left, one byte per element at least,
  // so a forged count cannot make a huge reservation.
  bool Count(uint32_t& out) { return U32(out) && out <= in_.size() - pos_; }

  // The depth limit bounds recursion through nested arrays and dictionaries. A tag byte that
  // matches no case falls out of the switch and fails.
  bool Value(WireValue& out, int depth) {
    if (depth > kMaxWireDepth) return false;
    uint8_t tag;
    if (!Byte(tag)) return false;
    out.tag = static_cast<WireTag>(tag);
    switch (out.tag) {
      case WireTag::kUndefined:
      case WireTag::kNull:
      case WireTag::kFalse:
      case WireTag::kTrue:
        return true;
      case WireTag::kInt32: {
        uint32_t bits;
        if (!U32(bits)) return false;
        // Two's complement: FF FF FF FF becomes -1.
        out.int_value = static_cast<int32_t>(bits);
        return true;
      }
      case WireTag::kDouble:
        return Double(out.double_value);
      case WireTag::kString:
      case WireTag::kArrayBuffer:
        return Bytes(out.bytes);
      case WireTag::kArray: {
        uint32_t count;
        if (!Count(count)) return false;
        out.items.resize(count);
        // One item that fails to decode fails the whole value.
        for (WireValue& item : out.items)
          if (!Value(item, depth + 1)) return false;
        return true;
      }
      case WireTag::kDictionary: {
        uint32_t count;
        if (!Count(count)) return false;
        out.entries.resize(count);
        // Each entry is a length-prefixed key followed by a value.
        for (auto& [key, value] : out.entries)
          if (!Bytes(key) || !Value(value, depth + 1)) return false;
        return true;
      }
    }
    return false;
  }

 private:
  std::string_view in_;
  size_t pos_ = 0;
};

}  // namespace

std::optional<WireValue> DecodeWireValue(std::string_view encoded) {
  Reader reader(encoded);
  WireValue value;
  // The value must use up every byte, so a valid value followed by any extra byte is rejected.
  if (!reader.Value(value, 0) || !reader.AtEnd()) return std::nullopt;
  return value;
}

}  // namespace tovik::web
