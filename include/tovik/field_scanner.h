// field_scanner.h -- walking a text field by field between two markers.
#ifndef TOVIK_FIELD_SCANNER_H_
#define TOVIK_FIELD_SCANNER_H_

#include <cstdint>

namespace tovik {

// ScanDelimitedField finds, in the text at |*cursor|, the field that lies
// between the first occurrence of |first_marker| and the next occurrence of
// |second_marker| after it. Both markers are zero-terminated and compared
// byte for byte. It copies nothing and allocates nothing: the field is handed
// back as a pointer into the caller's text.
//
// |*remaining| counts the bytes of the text from |*cursor|. A negative count
// stands for a zero-terminated text, which is then measured up to its first
// zero byte (at most INT32_MAX bytes). Only the counted bytes are read, and a
// marker is found only where it lies wholly inside them.
//
// Results, with L the text's (measured) length:
//   - the first marker does not occur: -1; |*field| is null, |*cursor| is
//     unchanged and |*remaining| is L.
//   - the second marker does not occur after the first: 0; |*field| is null,
//     |*cursor| is unchanged and |*remaining| is L.
//   - both occur: the field's length k (0 when the markers adjoin); |*field|
//     points just past the first marker, |*cursor| just past the second one,
//     and |*remaining| counts the bytes left after the moved cursor.
//   - an empty marker is the caller's error and is treated as a missing first
//     marker: -1, |*field| null, |*cursor| unchanged, |*remaining| L.
// A result of 0 is an empty field when |*field| is not null and no field when
// it is. |*remaining| is never negative on return, so a caller can feed the
// moved cursor and count straight into the next call.
int32_t ScanDelimitedField(const char** field, const char* first_marker,
                           const char* second_marker, const char** cursor,
                           int32_t* remaining);

}  // namespace tovik

#endif  // TOVIK_FIELD_SCANNER_H_
