// value_wire.cc -- reading the worker's byte form of page values.

#include "host/value_wire.h"

#include <cstring>
#include <string>

namespace tovik::host {
namespace {

// Reader consumes |in_| from pos_ onward, one value per Read; each step checks the bytes left
// before reading them, and pos_ never passes the end.
class Reader {
 public:
  explicit Reader(std::string_view in) : in_(in) {}

  bool AtEnd() const { return pos_ == in_.size(); }

  // Reads a little-endian unsigned integer of sizeof(T) bytes.
  template <typename T>
  bool Little(T& out) {
    if (in_.size() - pos_ < sizeof(T)) return false;
    out = 0;
    // Bytes are taken from last to first, so the first byte ends up lowest: 01 02 00 00 reads as
    // 513.
    for (size_t i = sizeof(T); i-- > 0;)
      out = (out << 8) | static_cast<uint8_t>(in_[pos_ + i]);
    pos_ += sizeof(T);
    return true;
  }

  bool Bytes(std::string& out) {
    uint32_t length;
    // The declared length is compared with the bytes actually left before anything is copied, so a
    // huge length fails without allocating.
    if (!Little(length) || in_.size() - pos_ < length) return false;
    out.assign(in_.substr(pos_, length));
    pos_ += length;
    return true;
  }

  bool Double(double& out) {
    uint64_t bits;
    if (!Little(bits)) return false;
    std::memcpy(&out, &bits, sizeof out);
    return true;
  }

  bool Read(Value& out) {
    uint8_t tag;
    if (!Little(tag)) return false;
    switch (static_cast<WireTag>(tag)) {
      case WireTag::kUndefined:
        out = Value::Undefined();
        return true;
      case WireTag::kNull:
        out = Value::Null();
        return true;
      case WireTag::kFalse:
        out = Value::Bool(false);
        return true;
      case WireTag::kTrue:
        out = Value::Bool(true);
        return true;
      case WireTag::kArray:
        out = Value::Array();
        return true;
      case WireTag::kDictionary:
        out = Value::Dictionary();
        return true;
      case WireTag::kInt32: {
        uint32_t bits;
        if (!Little(bits)) return false;
        // Converting to int32_t wraps, so bits 0xFFFFFFFF become -1.
        out = Value::Int(static_cast<int32_t>(bits));
        return true;
      }
      case WireTag::kDouble:
        // The kind is set first and the payload read into its field; on failure the partly filled
        // value is thrown away by ValueFromWire.
        out = Value::Double(0);
        return Double(out.number);
      case WireTag::kString:
        out = Value::String({});
        return Bytes(out.bytes);
      case WireTag::kArrayBuffer:
        out = Value::ArrayBuffer({});
        return Bytes(out.bytes);
    }
    // An unknown tag matches no case and fails here.
    return false;
  }

 private:
  std::string_view in_;
  size_t pos_ = 0;
};

}  // namespace

std::optional<Value> ValueFromWire(std::string_view encoded) {
  Reader reader(encoded);
  Value value;
  // A value followed by any extra byte is rejected.
  if (!reader.Read(value) || !reader.AtEnd()) return std::nullopt;
  return value;
}

}  // namespace tovik::host
