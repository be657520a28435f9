// sealing_internal.h -- codec internals of the sealing pairs: sealing and
// opening under any keyed context. Applications must not use this header; it
// exists for the codec itself and its tests.
#ifndef TOVIK_CODEC_SEALING_INTERNAL_H_
#define TOVIK_CODEC_SEALING_INTERNAL_H_

#include <tovik/blowfish.h>

#include <string>
#include <string_view>

namespace tovik::internal {

// SealAppend seals |in| under |context| as EncryptTextAppend does under the
// shared one. Throws std::bad_alloc, or std::length_error when the sealed
// text would not fit in a string, leaving |out| as it was.
void SealAppend(const BlowfishContext& context, std::string_view in,
                std::string& out);

// OpenAppend opens |in| under |context| as DecryptTextAppend does under the
// shared one, and returns the count of bytes Base64 gave, without the zero
// fill. Same failures as SealAppend.
size_t OpenAppend(const BlowfishContext& context, std::string_view in,
                  std::string& out);

// SealCompressed and OpenCompressed are EncryptCompressedText and
// DecryptCompressedText under |context|, with the same contracts; they
// return a status.
int SealCompressed(const BlowfishContext& context, std::string& in,
                   std::string& out);
int OpenCompressed(const BlowfishContext& context, std::string& in,
                   std::string& out);

}  // namespace tovik::internal

#endif  // TOVIK_CODEC_SEALING_INTERNAL_H_
