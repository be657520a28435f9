// sealing.h -- sealing a text (encipher, then Base64) and opening it again.
#ifndef TOVIK_SEALING_H_
#define TOVIK_SEALING_H_

#include <string>
#include <string_view>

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

// EncryptTextAppend seals |in| as EncryptText does and appends the sealed
// text to |out|, keeping what |out| held. |in| is only read, and no buffer
// the size of it is made: a caller that puts a prefix in |out| first gets
// prefix and sealed text in one buffer without moving either. |in| may be a
// view into what |out| holds (a part or all of it): it is read from where
// those bytes lie after |out| has grown. Returns
// kStatusOk; throws std::bad_alloc when |out| cannot grow (std::length_error
// past the longest string), leaving it as it was.
int EncryptTextAppend(std::string_view in, std::string& out);

// DecryptTextAppend opens |in| as DecryptText does and appends the opened
// bytes, zero fill included, to |out|, keeping what |out| held. |in| may be
// a view into what |out| holds, as for EncryptTextAppend. Returns
// kStatusOk; throws as EncryptTextAppend does, leaving |out| as it was.
int DecryptTextAppend(std::string_view in, std::string& out);

// TrimZeroFill drops the zero bytes at the end of an opened text that lie in
// its last 8-byte block, where sealing put its zero fill: at most 7 bytes. A
// text that itself ended in zero bytes loses those among them that lie in its
// last block (the sealed form does not record its length), so "abc" followed
// by 9 zero bytes comes back with 6 of them, and 8 zero bytes come back as 1.
void TrimZeroFill(std::string& opened);

// SealedTextProblem returns nullptr when |sealed| is exactly what sealing
// writes: a length that is a multiple of 4; the 64 standard Base64 digits
// only, with no line break or other character; "=" only as the padding of
// the last group ("xx==" or "xxx="), with the unused bits of the digit
// before it zero; and a decoded length that is a whole number of 8-byte
// blocks. Otherwise it returns a fixed English phrase naming the first of
// those rules |sealed| breaks, never to be freed. The empty text is
// well-formed.
const char* SealedTextProblem(std::string_view sealed);

}  // namespace tovik

#endif  // TOVIK_SEALING_H_
