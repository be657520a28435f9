// tovik.h -- the codec for programs: value-returning forms of sealing,
// opening, inflating and field walking.
//
// Each function takes its input by view, leaves it untouched and returns a
// new string; none of them keeps state of its own. Every function here, and
// every operation of the headers it builds on, may be called from any number
// of threads at once on strings of their own, from the very first call.
// Sealing and opening work under the key they are given (see key.h), by
// default the key built into the library.
#ifndef TOVIK_TOVIK_H_
#define TOVIK_TOVIK_H_

#include <tovik/compression.h>
#include <tovik/key.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// TOVIK_LIFETIMEBOUND marks a parameter the result points into, so that a
// compiler which knows the attribute may warn when it is a temporary; it is
// empty for the others.
#if defined(__has_cpp_attribute)
#if __has_cpp_attribute(clang::lifetimebound)
#define TOVIK_LIFETIMEBOUND [[clang::lifetimebound]]
#endif
#endif
#ifndef TOVIK_LIFETIMEBOUND
#define TOVIK_LIFETIMEBOUND
#endif

namespace tovik {

// Version of the library, as "major.minor.patch".
const char* Version();

// Seal returns the sealed form of |text|: enciphered, its last block completed
// with zero bytes, then Base64. The same text always seals to the same result
// under the same key.
std::string Seal(std::string_view text, const Key& key = Key::Builtin());

// Open returns the bytes that |sealed| opens to, without the zero bytes that
// completed the last block at sealing time: at most 7 trailing zero bytes are
// dropped, so a text that itself ended in zero bytes may lose some of them
// (see TrimZeroFill in sealing.h). Nothing is rejected: damaged or foreign
// input, a line-wrapped text among them, opens to other bytes.
std::string Open(std::string_view sealed, const Key& key = Key::Builtin());

// OpenStrict is Open for input that must be exactly a sealed text, as a
// server receiving one over the network wants: it throws
// std::invalid_argument, whose what() says which rule was broken, when
// |sealed| is not well-formed by SealedTextProblem (sealing.h): a line break,
// a character outside the Base64 alphabet, misplaced or extra "=", a length
// that is not a multiple of 4, or one that is not whole cipher blocks. A
// well-formed text opens to what Open gives. Well-formed is not authentic: a
// text sealed under another key, or altered digit for digit, still opens to
// other bytes.
std::string OpenStrict(std::string_view sealed,
                       const Key& key = Key::Builtin());

// SealCompressed returns the sealed form of |text| compressed first, or
// nothing when the text does not compress into less room than it takes (the
// empty text, short texts, random data); Seal handles those.
std::optional<std::string> SealCompressed(std::string_view text,
                                          const Key& key = Key::Builtin());

// The inflating forms below, OpenCompressed, Inflate and InflateAt, give at
// most |max_output| bytes, by default kDefaultMaxInflated (256 MiB, see
// compression.h): data that would inflate to more gives nothing, as damaged
// data does. Inflation stops as soon as the output passes the limit, so a
// small input that would expand a thousandfold costs no more than the limit;
// exactly |max_output| bytes is within it, and kNoInflateLimit lifts it. None
// of them throws for any input: an exception (std::bad_alloc) leaves them only
// when memory runs out below the limit.

// OpenCompressed returns the exact text that SealCompressed sealed, or nothing
// when |sealed| does not open to a complete compressed stream (damaged, or
// sealed by Seal, or under another key) or opens to more than |max_output|
// bytes. The empty text opens to the empty text.
std::optional<std::string> OpenCompressed(
    std::string_view sealed, const Key& key = Key::Builtin(),
    size_t max_output = kDefaultMaxInflated);

// Inflate returns the bytes of the zlib stream |stream|, or nothing when the
// stream is cut, damaged, foreign, needs a preset dictionary or inflates to
// more than |max_output| bytes. Bytes after the end of the stream are
// ignored; the empty input inflates to "".
std::optional<std::string> Inflate(std::string_view stream,
                                   size_t max_output = kDefaultMaxInflated);

// InflateAt returns the bytes of the compressed data that starts |offset|
// bytes into |data|: a gzip member (to the end of |data|, its header, checksum
// and size checked), or else the |length| bytes from |offset| (all the rest
// when |length| is 0) as a zlib stream or raw deflate data. Only the first gzip
// member is inflated: the bytes after its trailer, further members or not,
// are not looked at (the tovik inflate command inflates them all). Nothing
// when the data does not inflate to its end, inflates to more than
// |max_output| bytes, or the range lies outside |data|. An |offset| or
// |length| above 2^31 - 1 is out of reach and gives nothing too. Raw deflate
// data carries no header and no check value, so a wrong |offset| into a gzip
// member or zlib stream can still inflate, to other bytes: the result is only
// as right as the offset it was given.
std::optional<std::string> InflateAt(std::string_view data, size_t offset,
                                     size_t length = 0,
                                     size_t max_output = kDefaultMaxInflated);

// Fields returns, in order, every field of |text| that lies between an
// occurrence of |first_marker| and the next occurrence of |second_marker|
// after it; each search starts just past the previous field's second marker.
// The views point into |text|. A marker that is empty or holds a zero byte
// finds nothing. Throws std::length_error for a text of 2 GiB or more.
// |text| must outlive the views: a temporary string passed here leaves them
// dangling (|text| is marked TOVIK_LIFETIMEBOUND for the compilers whose
// lifetime analysis can catch that). The
// std::vector returned is laid out as the library's standard library lays it
// out, so a program built with -D_GLIBCXX_DEBUG (or another setting that
// changes the standard containers) must use a library built the same way.
std::vector<std::string_view> Fields(std::string_view text TOVIK_LIFETIMEBOUND,
                                     std::string_view first_marker,
                                     std::string_view second_marker);

}  // namespace tovik

#endif  // TOVIK_TOVIK_H_
