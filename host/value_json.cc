// value_json.cc -- page values from and to JSON text.

#include "host/value_json.h"

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <utility>

namespace tovik::host {

using nlohmann::json;

std::optional<Value> ValueFromJson(std::string&& text) {
  json parsed = json::parse(text, nullptr, /*allow_exceptions=*/false);
  std::string().swap(text);  // the parsed value holds what is needed
  switch (parsed.type()) {
    case json::value_t::discarded:
      return std::nullopt;
    case json::value_t::string:
      return Value::String(std::move(parsed.get_ref<std::string&>()));
    case json::value_t::boolean:
      return Value::Bool(parsed.get<bool>());
    case json::value_t::number_integer: {
      // Beyond 32 bits a page's number is a double.
      const auto n = parsed.get<int64_t>();
      if (n >= std::numeric_limits<int32_t>::min() &&
          n <= std::numeric_limits<int32_t>::max())
        return Value::Int(static_cast<int32_t>(n));
      return Value::Double(parsed.get<double>());
    }
    case json::value_t::number_unsigned: {
      // Read as unsigned: above INT64_MAX a signed read would wrap negative.
      const auto n = parsed.get<uint64_t>();
      if (n <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
        return Value::Int(static_cast<int32_t>(n));
      return Value::Double(parsed.get<double>());
    }
    case json::value_t::number_float:
      return Value::Double(parsed.get<double>());
    case json::value_t::array:
      return Value::Array();
    case json::value_t::object:
      return Value::Dictionary();
    default:
      return Value::Null();
  }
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
