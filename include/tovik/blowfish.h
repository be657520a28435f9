// blowfish.h -- the Blowfish block cipher in electronic-codebook mode.
//
// Blocks are 8 bytes read as two big-endian 32-bit halves. There is no
// chaining, no integrity check and no padding removal: deciphering returns
// every byte of every block, including the zero bytes that completed the last
// one. The string and buffer operations work under one process-wide context
// keyed on first use with the key built into the module.
//
// Every operation may run on any number of threads at once, each on data of
// its own, from the first call on: threads that make the first call together
// wait for the one keying of the shared context.
#ifndef TOVIK_BLOWFISH_H_
#define TOVIK_BLOWFISH_H_

#include <cstdint>
#include <string>

namespace tovik {

// BlowfishContext is the keyed cipher state: 18 P-array words and four
// S-boxes. It owns no memory and may be copied or placed on the stack.
struct BlowfishContext {
  uint32_t P[18];
  uint32_t S[4][256];
};

// Modes of BlowfishCryptBuffer.
inline constexpr int32_t kBlowfishEncipher = 1;
inline constexpr int32_t kBlowfishDecipher = 2;

// BlowfishSetKey fills |context| whole from |keyLength| bytes of |key|, with
// the standard key schedule. |keyLength| must be at least 1; only the first
// 72 bytes take part.
void BlowfishSetKey(BlowfishContext& context, const uint8_t* key,
                    int32_t keyLength);

// BlowfishEncryptBlock enciphers the block (|left|, |right|) in place under a
// keyed |context|.
void BlowfishEncryptBlock(const BlowfishContext& context, uint32_t& left,
                          uint32_t& right);

// BlowfishDecryptBlock undoes BlowfishEncryptBlock under the same context.
void BlowfishDecryptBlock(const BlowfishContext& context, uint32_t& left,
                          uint32_t& right);

// BlowfishCryptBuffer completes the |*length| bytes at |buffer| with zero
// bytes to a multiple of 8, enciphers (kBlowfishEncipher) or deciphers
// (kBlowfishDecipher) them block by block in place under the shared context,
// and stores the rounded length in |*length|. Any other mode only completes
// the data. The caller provides room for the rounded length. A negative
// length, or one above INT32_MAX - 7, is left as it is and nothing is
// touched. The first call in the process keys the shared context, whatever
// its arguments.
void BlowfishCryptBuffer(uint8_t* buffer, int32_t* length, int32_t mode);

// BlowfishEncryptString sets |out| to the bytes of |in| completed with zero
// bytes to a multiple of 8 and enciphered under the shared context. |in| and
// |out| may be the same string. Any length is handled. Returns kStatusOk.
int BlowfishEncryptString(const std::string& in, std::string& out);

// BlowfishDecryptString is BlowfishEncryptString deciphering instead.
int BlowfishDecryptString(const std::string& in, std::string& out);

// BlowfishKeyPair keys a context of its own with |key| and enciphers the block
// (1, 2); |first| and |second| receive the two halves as signed numbers made
// non-negative, except that -2147483648 has no positive counterpart and stays.
// The shared context is neither read nor changed.
void BlowfishKeyPair(const uint8_t* key, int32_t keyLength, int32_t& first,
                     int32_t& second);

}  // namespace tovik

#endif  // TOVIK_BLOWFISH_H_
