// compression.h -- zlib compression of byte strings, and a sealing pair that
// compresses before it enciphers.
//
// Every operation replaces what |out| held before. Each zlib stream is set up
// and ended inside the call, so the operations share nothing and may run at
// once on different strings; the sealing pair also uses the shared cipher
// context (see blowfish.h).
#ifndef TOVIK_COMPRESSION_H_
#define TOVIK_COMPRESSION_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace tovik {

// kDefaultMaxInflated is the most bytes the value-returning forms of
// tovik.h (Inflate, InflateAt, OpenCompressed) inflate to unless told
// otherwise: a compressed stream can expand about 1000 times, so a small
// input must not be able to claim memory without bound.
inline constexpr size_t kDefaultMaxInflated = size_t{256} << 20;

// kNoInflateLimit, as |max_output| below, lets the output grow as far as the
// data says.
inline constexpr size_t kNoInflateLimit = SIZE_MAX;

// CompressString deflates |in| into a zlib stream in |out| at |level| (-1 for
// zlib's default, or 0 to 9). The stream gets only as many bytes of room as
// |in| has: it succeeds only when the whole stream is shorter than or as long
// as |in|. The empty string, short texts and incompressible data therefore
// return kStatusCompressionFailed, as do a level outside -1 to 9 and a text of
// 4 GiB or more (one zlib call takes the whole text); |out| is then empty.
// |in| is not changed.
int CompressString(const std::string& in, std::string& out, int level);

// The decompressing operations below take a |max_output|: data that inflates
// to more bytes than that returns kStatusTooLarge with |out| empty. Inflation
// stops as soon as the output passes the limit, so refusing costs about the
// limit in time and memory whatever the data would have expanded to; the
// limit is never allocated up front. Exactly |max_output| bytes is within it.

// DecompressString inflates the zlib stream |in| into |out|. It succeeds only
// when the stream's end is reached with a matching Adler-32 check; bytes after
// the end (such as the zero fill of the compressed sealing) are ignored. The
// empty string inflates to the empty string. A cut, damaged or foreign stream,
// or one that needs a preset dictionary, returns kStatusCompressionFailed with
// |out| empty.
int DecompressString(const std::string& in, std::string& out,
                     size_t max_output = kNoInflateLimit);

// DecompressSlice inflates compressed data that starts at |offset| in |in|:
//  - a gzip member, recognised by the bytes 0x1F 0x8B at |offset|, runs to the
//    end of |in| whatever |length| says. Its header must name deflate (method
//    8) and set no reserved flag bit, and its header CRC, when it has one,
//    must match; its optional fields are skipped, its deflate data inflated,
//    and the trailer that follows that data must hold the CRC-32 and the size
//    modulo 2^32 of what was inflated. Only
//    the first member is decoded: the bytes after its trailer, whether
//    further members or anything else, are not looked at and are no error.
//  - anything else is the |length| bytes from |offset| (the rest of |in| when
//    |length| is 0), taken as a zlib stream and, when that framing meets a data
//    error, as raw deflate data.
// Succeeds only when the end of the deflate data is reached. On failure it
// returns kStatusCompressionFailed and |out| keeps the bytes the last attempt
// inflated. A negative |offset| or |length|, a range past the end of |in|, or a
// gzip member whose header is refused or cut inside its header, optional
// fields or trailer fails with |out| empty. Nothing outside |in| is read; |in|
// is not changed.
int DecompressSlice(const std::string& in, std::string& out, int offset,
                    int length, size_t max_output = kNoInflateLimit);

// EncryptCompressedText seals |in| into |out|: CompressString at level 9,
// Blowfish under the shared key, then Base64. On success |in| is left holding
// the raw ciphertext, a multiple of 8 bytes. When the text does not compress
// into less room (see CompressString) it returns kStatusCompressionFailed with
// |out| empty and |in| unchanged; EncryptText seals such texts.
int EncryptCompressedText(std::string& in, std::string& out);

// DecryptCompressedText opens a text sealed by EncryptCompressedText into
// |out|: Base64Decode, deciphering, then DecompressString. The opened text is
// exact; the zero fill of the last cipher block is dropped. |in| is left
// holding the deciphered bytes. A text that opens to no complete zlib stream
// (damaged, or sealed without compression) returns kStatusCompressionFailed
// with |out| empty. The empty text opens to the empty text. An opened text
// longer than |max_output| returns kStatusTooLarge with |out| empty.
int DecryptCompressedText(std::string& in, std::string& out,
                          size_t max_output = kNoInflateLimit);

}  // namespace tovik

#endif  // TOVIK_COMPRESSION_H_
