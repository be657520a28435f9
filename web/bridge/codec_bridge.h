// codec_bridge.h -- the C surface the codec entry point (codec.mjs) drives
// the sealing pairs through, in WebAssembly.
//
// Each call takes the input bytes from the caller's buffer and leaves its
// result in one result slot, which the caller copies out before the next
// call. Plain integers and byte ranges only, so the JavaScript side needs
// nothing but the module's memory and its exports. The results below are
// also written in the package's wire.mjs, which the web tests compare with
// this header.
#ifndef TOVIK_WEB_BRIDGE_CODEC_BRIDGE_H_
#define TOVIK_WEB_BRIDGE_CODEC_BRIDGE_H_

#include <stddef.h>
#include <stdint.h>

#include "web/bridge/export.h"

#ifdef __cplusplus
extern "C" {
#endif

// tovik_codec_abi returns the marker of the build this codec comes from
// (web/CMakeLists.txt), which differs from the element module's: codec.mjs
// refuses a .wasm whose marker is not the one its loader was built with.
TOVIK_WEB_EXPORT int32_t tovik_codec_abi(void);

// Results of the calls below.
enum {
  TOVIK_CODEC_OK = 1,      // the result slot holds the output
  TOVIK_CODEC_FAILED = 0,  // the text does not compress, or does not open
  TOVIK_CODEC_NO_MEMORY = -1,
};

// tovik_codec_key is a keyed cipher made from key bytes chosen at run time.
typedef struct tovik_codec_key tovik_codec_key;

// tovik_codec_key_new keys the cipher with |length| bytes at |bytes| (the
// key schedule runs here, once) and returns the key, or NULL when |length|
// lies outside 4..56 or memory is short. The caller may wipe |bytes| at once.
TOVIK_WEB_EXPORT tovik_codec_key* tovik_codec_key_new(const uint8_t* bytes,
                                                      size_t length);

// tovik_codec_key_free wipes and frees |key|. NULL is fine.
TOVIK_WEB_EXPORT void tovik_codec_key_free(tovik_codec_key* key);

// Each call below works under |key|, or under the key built into the
// library when |key| is NULL.

// tovik_codec_seal seals |length| bytes at |in| (encipher, then Base64).
// Returns TOVIK_CODEC_OK or TOVIK_CODEC_NO_MEMORY.
TOVIK_WEB_EXPORT int tovik_codec_seal(const tovik_codec_key* key,
                                      const uint8_t* in, size_t length);

// tovik_codec_open opens a sealed text; the zero fill of the last block is
// dropped, as in the module's "decrypted|" reply. Returns TOVIK_CODEC_OK or
// TOVIK_CODEC_NO_MEMORY.
TOVIK_WEB_EXPORT int tovik_codec_open(const tovik_codec_key* key,
                                      const uint8_t* in, size_t length);

// tovik_codec_seal_compressed compresses, then seals. Returns
// TOVIK_CODEC_FAILED for a text that does not compress into less room.
TOVIK_WEB_EXPORT int tovik_codec_seal_compressed(const tovik_codec_key* key,
                                                 const uint8_t* in,
                                                 size_t length);

// tovik_codec_open_compressed opens a text sealed compressed, exactly.
// Returns TOVIK_CODEC_FAILED for a text that opens to no complete stream.
TOVIK_WEB_EXPORT int tovik_codec_open_compressed(const tovik_codec_key* key,
                                                 const uint8_t* in,
                                                 size_t length);

// tovik_codec_result_data and tovik_codec_result_size give the bytes of the
// last successful call, valid until the next call. The caller keeps
// ownership of |in| in every call.
TOVIK_WEB_EXPORT const uint8_t* tovik_codec_result_data(void);
TOVIK_WEB_EXPORT size_t tovik_codec_result_size(void);

#ifdef __cplusplus
}
#endif

#endif  // TOVIK_WEB_BRIDGE_CODEC_BRIDGE_H_
