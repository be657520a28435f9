// sealing.h -- sealing a text (encipher, then Base64) and opening it again.
#ifndef TOVIK_SEALING_H_
#define TOVIK_SEALING_H_

#include <string>

namespace tovik {

// EncryptText seals |in| into |out|: Blowfish ECB under the shared key, then
// Base64. |in| is used as scratch and is left holding the raw ciphertext, its
// length rounded up to a multiple of 8. Returns kStatusOk.
int EncryptText(std::string& in, std::string& out);

// DecryptText opens the sealed text |in| into |out|: Base64Decode, then
// deciphering. The zero bytes that completed the last block at sealing time
// stay at the end of |out|. Malformed or foreign input is not rejected: it
// opens to other bytes. Returns kStatusOk.
int DecryptText(const std::string& in, std::string& out);

// TrimZeroFill drops the zero bytes at the end of an opened text that lie in
// its last 8-byte block, where sealing put its zero fill. A text that itself
// ended in zero bytes loses them too: the sealed form does not record its
// length.
void TrimZeroFill(std::string& opened);

}  // namespace tovik

#endif  // TOVIK_SEALING_H_
