// codec_bridge.h -- the C surface the codec entry point (codec.mjs) drives
// the sealing pairs through, in WebAssembly.
//
// Each call takes the input bytes from the caller's buffer and leaves its
// result in one result slot, which the caller copies out before the next
// call. Plain integers and byte ranges only, so the JavaScript side needs
// nothing but the module's memory and its exports.
#ifndef TOVIK_WEB_CODEC_BRIDGE_H_
#define TOVIK_WEB_CODEC_BRIDGE_H_

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Results of the calls below.
enum {
  kTovikCodecOk = 1,      // the result slot holds the output
  kTovikCodecFailed = 0,  // the text does not compress, or does not open
  kTovikCodecNoMemory = -1,
};

// tovik_codec_seal seals |length| bytes at |in| (encipher, then Base64).
// Returns kTovikCodecOk or kTovikCodecNoMemory.
int tovik_codec_seal(const uint8_t* in, size_t length);

// tovik_codec_open opens a sealed text; the zero fill of the last block is
// dropped, as in the module's "decrypted|" reply. Returns kTovikCodecOk or
// kTovikCodecNoMemory.
int tovik_codec_open(const uint8_t* in, size_t length);

// tovik_codec_seal_compressed compresses, then seals. Returns
// kTovikCodecFailed for a text that does not compress into less room.
int tovik_codec_seal_compressed(const uint8_t* in, size_t length);

// tovik_codec_open_compressed opens a text sealed compressed, exactly.
// Returns kTovikCodecFailed for a text that opens to no complete stream.
int tovik_codec_open_compressed(const uint8_t* in, size_t length);

// tovik_codec_result_data and tovik_codec_result_size give the bytes of the
// last successful call, valid until the next call. The caller keeps
// ownership of |in| in every call.
const uint8_t* tovik_codec_result_data(void);
size_t tovik_codec_result_size(void);

#ifdef __cplusplus
}
#endif

#endif  // TOVIK_WEB_CODEC_BRIDGE_H_
