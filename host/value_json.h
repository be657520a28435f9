// value_json.h -- page values as JSON text, one value a text.
#ifndef TOVIK_HOST_VALUE_JSON_H_
#define TOVIK_HOST_VALUE_JSON_H_

#include <optional>
#include <string>

#include "host/value.h"

namespace tovik::host {

// ValueFromJson reads the one JSON value in |text|: a string as a string and
// every other value as the value of the matching kind (a whole number within
// 32 bits as an int, any other number as a double, arrays and objects without
// their elements, as the host delivers them). Returns nothing when |text| is
// not JSON. |text| is released once parsed, so a long text is not held twice
// while the value is made; a string's bytes move out of the parsed form.
std::optional<Value> ValueFromJson(std::string&& text);

// ValueToJson writes |value| as JSON: a string exactly (bytes that are not
// UTF-8 written as U+FFFD), an array or dictionary empty, an array buffer or
// undefined as null. A string's bytes are taken over, not copied.
std::string ValueToJson(Value&& value);

}  // namespace tovik::host

#endif  // TOVIK_HOST_VALUE_JSON_H_
