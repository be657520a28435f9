// value_json.h -- page values as JSON text, one value a text.
#ifndef TOVIK_HOST_VALUE_JSON_H_
#define TOVIK_HOST_VALUE_JSON_H_

#include <cstddef>
#include <string>

#include "host/value.h"

namespace tovik::host {

// What ValueFromJson makes of a text.
inline constexpr int kJsonOk = 0;
inline constexpr int kJsonNotJson = 1;  // not exactly one JSON value
// Arrays and objects nested more than kMaxJsonDepth deep.
inline constexpr int kJsonTooDeep = 2;
// A string, the whole text, with a \u escape of one half of a surrogate pair
// and not the other: JSON takes it, but it has no UTF-8 form.
inline constexpr int kJsonLoneSurrogate = 3;

// How deep arrays and objects may nest in a text ValueFromJson reads.
inline constexpr size_t kMaxJsonDepth = 512;

// ValueFromJson reads the one JSON value in |text| into |value| and returns
// kJsonOk, or another status with |value| untouched. A string is decoded into
// its bytes; every other value becomes the value of the matching kind, and is
// only checked, never built: a whole number within 32 bits as an int, any
// other number as a double (one too large for a double is infinite, as a page
// reads it), arrays and objects without their elements, as the host delivers
// them. Strings inside arrays and objects are checked as JSON, UTF-8 and all,
// but may hold lone surrogates, which a page's JSON reader takes too. |text|
// is released, whatever the status, and before the value is handed back, so
// a long text is not held twice while a string is made.
int ValueFromJson(std::string&& text, Value& value);

// ValueToJson writes |value| as JSON: a string exactly (bytes that are not
// UTF-8 written as U+FFFD), an array or dictionary empty, an array buffer or
// undefined as null. A string's bytes are taken over, not copied.
std::string ValueToJson(Value&& value);

}  // namespace tovik::host

#endif  // TOVIK_HOST_VALUE_JSON_H_
