// base64.h -- standard Base64 (RFC 4648 alphabet, "=" padding, no line
// breaks) with a lenient decoder that rejects nothing.
#ifndef TOVIK_BASE64_H_
#define TOVIK_BASE64_H_

#include <cstdint>
#include <string>

namespace tovik {

// The two tables keep the names callers already use, without the k prefix
// of the codec's other constants.

// Base64Alphabet holds the 64 digit characters in value order, then "=".
extern const char Base64Alphabet[66];

// Base64DecodeTable maps each 7-bit character code to its digit value, "=" to
// 64, and every other code to 255.
extern const uint8_t Base64DecodeTable[128];

// Base64Encode replaces |out| with the Base64 text of |in|: 4 characters per
// started group of 3 bytes, the last group padded with "=". Returns kStatusOk.
int Base64Encode(const std::string& in, std::string& out);

// Base64Decode replaces |out| with the bytes of the Base64 text |in|, by fixed
// rules instead of rejection:
//  - a character outside the alphabet (any byte from 0 to 255 other than the
//    64 digits and "=") is not skipped and counts as the value 63;
//  - "=" as the fourth character of a group ends decoding after that group,
//    which yields two bytes, or one when its third character is "=" too;
//    "=" anywhere else counts as the value 0;
//  - a trailing group of 2 or 3 characters is decoded as if completed with
//    "="; a single trailing character yields nothing.
// Nothing outside |in| is read. Returns kStatusOk.
int Base64Decode(const std::string& in, std::string& out);

}  // namespace tovik

#endif  // TOVIK_BASE64_H_
