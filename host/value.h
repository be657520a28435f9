// value.h -- tovik::host::Value, a value as the page's script sees it.
#ifndef TOVIK_HOST_VALUE_H_
#define TOVIK_HOST_VALUE_H_

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>

namespace tovik::host {

enum class ValueKind {
  kUndefined,
  kNull,
  kBool,
  kInt,
  kDouble,
  kString,
  kArray,
  kDictionary,
  kArrayBuffer,
};

// Value is what the page posts to an element or receives from it. A string
// holds its bytes in |bytes| (posting bytes that are not UTF-8 delivers null,
// as a browser would); an array buffer holds its contents there too. Arrays
// and dictionaries are delivered without elements: the module never looks
// inside them. Its text forms: host/value_json.h (JSON) and host/value_wire.h
// (the byte form the web worker hands over).
struct Value {
  ValueKind kind = ValueKind::kUndefined;
  bool boolean = false;
  int32_t integer = 0;
  double number = 0;
  std::string bytes;

  static Value Undefined() { return Value(); }
  static Value Null() { return Of(ValueKind::kNull); }
  static Value Bool(bool b) {
    Value v = Of(ValueKind::kBool);
    v.boolean = b;
    return v;
  }
  static Value Int(int32_t i) {
    Value v = Of(ValueKind::kInt);
    v.integer = i;
    return v;
  }
  static Value Double(double d) {
    Value v = Of(ValueKind::kDouble);
    v.number = d;
    return v;
  }
  static Value String(std::string s) {
    Value v = Of(ValueKind::kString);
    v.bytes = std::move(s);
    return v;
  }
  static Value Array() { return Of(ValueKind::kArray); }
  static Value Dictionary() { return Of(ValueKind::kDictionary); }
  static Value ArrayBuffer(std::string contents) {
    Value v = Of(ValueKind::kArrayBuffer);
    v.bytes = std::move(contents);
    return v;
  }

  bool is_string() const { return kind == ValueKind::kString; }
  bool operator==(const Value&) const = default;

 private:
  static Value Of(ValueKind kind) {
    Value v;
    v.kind = kind;
    return v;
  }
};

// operator<< prints a short description, for test failures.
std::ostream& operator<<(std::ostream& out, const Value& value);

}  // namespace tovik::host

#endif  // TOVIK_HOST_VALUE_H_
