// sealing_internal.h -- codec internals of the sealing pairs: sealing and
// opening under any keyed context. Applications must not use this header; it
// exists for the codec itself and its tests.
#ifndef TOVIK_CODEC_SEALING_INTERNAL_H_
#define TOVIK_CODEC_SEALING_INTERNAL_H_

#include <tovik/blowfish.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tovik::internal {

// kMaxSealable is the longest text whose sealed length fits in a size_t.
inline constexpr size_t kMaxSealable = SIZE_MAX / 4 * 3 - 8;

// SealedLength is the exact length of the sealed form of |n| bytes, for
// |n| up to kMaxSealable: whole cipher blocks, then four characters per
// started group of three bytes.
constexpr size_t SealedLength(size_t n) {
  return (((n + 7) & ~size_t{7}) + 2) / 3 * 4;
}

// OpenedRoom is the room OpenInto needs for a sealed text of |m|
// characters: three bytes per started group of four, rounded up to a whole
// cipher block for the zero fill deciphering writes. Never wraps.
constexpr size_t OpenedRoom(size_t m) {
  return ((m / 4 + (m % 4 != 0)) * 3 + 7) & ~size_t{7};
}

// SealInto writes the sealed form of |in| under |context| to |out|, which
// has room for SealedLength(in.size()) characters; |in| is only read and
// may be at most kMaxSealable bytes.
void SealInto(const BlowfishContext& context, std::string_view in, char* out);

// OpenInto opens |in| under |context| into |out|, which has room for
// OpenedRoom(in.size()) bytes, and returns the count of bytes Base64 gave;
// the zero fill of the last block follows them, up to a multiple of 8.
size_t OpenInto(const BlowfishContext& context, std::string_view in,
                uint8_t* out);

// WithoutZeroFill is the length of the |n| opened bytes at |opened| once
// TrimZeroFill's rule has dropped the zero fill.
size_t WithoutZeroFill(const void* opened, size_t n);

// SealAppend seals |in| under |context| as EncryptTextAppend does under the
// shared one; |in| may be a view into what |out| holds. Throws std::bad_alloc,
// or std::length_error when the sealed text would not fit in a string, leaving
// |out| as it was.
void SealAppend(const BlowfishContext& context, std::string_view in,
                std::string& out);

// OpenAppend opens |in| under |context| as DecryptTextAppend does under the
// shared one, and returns the count of bytes Base64 gave, without the zero
// fill. Same views of |out| and failures as SealAppend.
size_t OpenAppend(const BlowfishContext& context, std::string_view in,
                  std::string& out);

// SealCompressed and OpenCompressed are EncryptCompressedText and
// DecryptCompressedText under |context|, with the same contracts; they
// return a status.
int SealCompressed(const BlowfishContext& context, std::string& in,
                   std::string& out);
int OpenCompressed(const BlowfishContext& context, std::string& in,
                   std::string& out, size_t max_output);

}  // namespace tovik::internal

#endif  // TOVIK_CODEC_SEALING_INTERNAL_H_
