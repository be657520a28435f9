/* c.h -- the codec's C interface, for C programs and for every language that
 * reaches native code through a foreign-function interface.
 *
 * Plain C99. No C++ type or exception crosses it: every failure is a negative
 * status. Output is allocated by the library and freed with tovik_free, or
 * written into the caller's buffer by the _into forms. Every
 * function may be called from any number of threads at once; a tovik_key may
 * be shared by all of them once made. */
#ifndef TOVIK_C_H_
#define TOVIK_C_H_

#include <stddef.h>

/* TOVIK_C_API gives the functions below default visibility, so that the
 * shared library exports them and a program compiled with hidden visibility
 * still reaches them there. The static library's own build defines
 * TOVIK_BUILDING_STATIC and leaves them hidden like the rest of it: a plug-in
 * that links it exports none of them. */
#if defined(_WIN32) || defined(TOVIK_BUILDING_STATIC)
#define TOVIK_C_API
#elif defined(__GNUC__)
#define TOVIK_C_API __attribute__((visibility("default")))
#else
#define TOVIK_C_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Statuses. TOVIK_OK is success; every failure is negative. */
#define TOVIK_OK 0
/* Memory for the result or for a key could not be had. */
#define TOVIK_ERROR_NO_MEMORY (-1)
/* An argument is unusable: a NULL pointer with a non-zero length, a NULL
 * output pointer. */
#define TOVIK_ERROR_INVALID_ARGUMENT (-2)
/* tovik_seal_compressed: the text does not compress into less room than it
 * takes (the empty text, short texts, random data); tovik_seal seals it. */
#define TOVIK_ERROR_NOT_COMPRESSIBLE (-3)
/* tovik_open_compressed: the text does not open to a complete compressed
 * stream (damaged, under another key, or sealed by tovik_seal). */
#define TOVIK_ERROR_NOT_SEALED (-4)
/* tovik_seal_into, tovik_open_into: the output buffer is smaller than the
 * result needs; the length they set says how large it must be. */
#define TOVIK_ERROR_BUFFER_TOO_SMALL (-5)
/* tovik_open_strict: the input is not exactly a sealed text (a line break, a
 * character outside the Base64 alphabet, misplaced "=", or a length that
 * sealing never writes). */
#define TOVIK_ERROR_MALFORMED (-6)
/* tovik_open_compressed, tovik_open_compressed_limited: the text opens to
 * more bytes than the limit allows. Nothing is returned, and the inflation
 * stopped as soon as the limit was passed. */
#define TOVIK_ERROR_TOO_LARGE (-7)

/* TOVIK_DEFAULT_MAX_INFLATED is the limit tovik_open_compressed applies to
 * what it opens to: 256 MiB. A compressed text can expand about a
 * thousandfold, so a small input must not claim memory without bound. */
#define TOVIK_DEFAULT_MAX_INFLATED ((size_t)256 << 20)

/* tovik_key is a keyed cipher: made once from the raw key bytes, then used by
 * any number of calls and threads. Opaque. */
typedef struct tovik_key tovik_key;

/* tovik_key_new returns a key made from |length| raw bytes at |bytes|, or
 * NULL when |length| lies outside 4..56 (the cipher's key range), |bytes| is
 * NULL, or memory is short. The key schedule runs here, once. */
TOVIK_C_API tovik_key* tovik_key_new(const void* bytes, size_t length);

/* tovik_key_free wipes and frees |key|. NULL is fine. */
TOVIK_C_API void tovik_key_free(tovik_key* key);

/* tovik_builtin_key returns the key built into the library. It lives as long
 * as the process and is never freed. */
TOVIK_C_API const tovik_key* tovik_builtin_key(void);

/* Each of the six below returns TOVIK_OK and sets *out and *out_length, or
 * a negative status and sets them to NULL and 0. *out is allocated by the
 * library, freed with tovik_free, and followed by a zero byte that
 * *out_length does not count. A NULL |key| means the built-in one; a NULL
 * input with a zero length is the empty text. */

/* tovik_seal seals |length| bytes at |text|: enciphered, the last block
 * completed with zero bytes, then Base64. */
TOVIK_C_API int tovik_seal(const tovik_key* key, const void* text,
                           size_t length, char** out, size_t* out_length);

/* tovik_open opens a sealed text, without the zero bytes that completed its
 * last block: at most 7 trailing zero bytes are dropped, so a text that
 * itself ended in zero bytes may lose some of them. Nothing is rejected:
 * damaged or foreign input opens to other bytes. */
TOVIK_C_API int tovik_open(const tovik_key* key, const char* sealed,
                           size_t length, unsigned char** out,
                           size_t* out_length);

/* tovik_open_strict opens as tovik_open does, but only a well-formed sealed
 * text: a length that is a multiple of 4, the 64 standard Base64 digits only,
 * "=" only as the padding of the last group with the unused bits before it
 * zero, no line break, and a decoded length that is a whole number of 8-byte
 * blocks. Anything else returns TOVIK_ERROR_MALFORMED and opens nothing. For
 * servers, which must tell a damaged or tampered text from a real one. */
TOVIK_C_API int tovik_open_strict(const tovik_key* key, const char* sealed,
                                  size_t length, unsigned char** out,
                                  size_t* out_length);

/* tovik_seal_compressed compresses |text| and seals the result, or returns
 * TOVIK_ERROR_NOT_COMPRESSIBLE. */
TOVIK_C_API int tovik_seal_compressed(const tovik_key* key, const void* text,
                                      size_t length, char** out,
                                      size_t* out_length);

/* tovik_open_compressed gives back exactly what tovik_seal_compressed sealed,
 * or returns TOVIK_ERROR_NOT_SEALED. The empty text opens to the empty text.
 * A text that opens to more than TOVIK_DEFAULT_MAX_INFLATED bytes returns
 * TOVIK_ERROR_TOO_LARGE; tovik_open_compressed_limited takes another limit. */
TOVIK_C_API int tovik_open_compressed(const tovik_key* key, const char* sealed,
                                      size_t length, unsigned char** out,
                                      size_t* out_length);

/* tovik_open_compressed_limited is tovik_open_compressed with a limit of
 * |max_output| bytes on what the text opens to: exactly |max_output| bytes
 * open, one more returns TOVIK_ERROR_TOO_LARGE. SIZE_MAX lifts the limit. */
TOVIK_C_API int tovik_open_compressed_limited(const tovik_key* key,
                                              const char* sealed, size_t length,
                                              size_t max_output,
                                              unsigned char** out,
                                              size_t* out_length);

/* The caller-buffer forms of tovik_seal and tovik_open, for a caller that
 * keeps its results in memory of its own (a language's string object, a
 * reused buffer): the result is written once, where the caller wants it, and
 * no zero byte follows it. */

/* tovik_sealed_length returns the exact length of the sealed form of a text
 * of |length| bytes, or SIZE_MAX for a text too long to have one in memory. */
TOVIK_C_API size_t tovik_sealed_length(size_t length);

/* tovik_seal_into seals |length| bytes at |text| as tovik_seal does into the
 * |capacity| bytes at |out|, and sets *out_length to the sealed length. When
 * |capacity| is below tovik_sealed_length(length) it writes nothing, sets
 * *out_length to that length and returns TOVIK_ERROR_BUFFER_TOO_SMALL. NULL
 * |out| with a zero |capacity| is fine; NULL |out| with a capacity, or a NULL
 * |out_length|, is TOVIK_ERROR_INVALID_ARGUMENT. On any other failure
 * *out_length is 0. |text| and |out| must not overlap. */
TOVIK_C_API int tovik_seal_into(const tovik_key* key, const void* text,
                                size_t length, char* out, size_t capacity,
                                size_t* out_length);

/* tovik_opened_length_max returns the room tovik_open_into needs to open a
 * sealed text of |sealed_length| characters: the longest text it can open
 * to, with its last block's zero fill. The opened length is usually a few
 * bytes less. */
TOVIK_C_API size_t tovik_opened_length_max(size_t sealed_length);

/* tovik_open_into opens |length| characters at |sealed| as tovik_open does
 * into the |capacity| bytes at |out|, and sets *out_length to the opened
 * length, without the zero fill (the bytes after it are left as the opening
 * wrote them). A |capacity| below tovik_opened_length_max(length), even when
 * the opened text would have fit, writes nothing, sets *out_length to that
 * bound and returns TOVIK_ERROR_BUFFER_TOO_SMALL. Arguments as for
 * tovik_seal_into. */
TOVIK_C_API int tovik_open_into(const tovik_key* key, const char* sealed,
                                size_t length, unsigned char* out,
                                size_t capacity, size_t* out_length);

/* tovik_free frees what the functions above put in *out. NULL is fine. */
TOVIK_C_API void tovik_free(void* p);

/* tovik_strerror returns a fixed English sentence for |status|, also for
 * statuses it does not know. Never NULL; never to be freed. */
TOVIK_C_API const char* tovik_strerror(int status);

/* tovik_sealed_text_problem says why tovik_open_strict refuses the |length|
 * characters at |sealed|: a fixed English phrase naming the first rule they
 * break ("it holds a line break"), never to be freed, or NULL when they are a
 * well-formed sealed text. A NULL |sealed| with a zero length is the empty
 * text, which is well-formed; with a length it is refused. */
TOVIK_C_API const char* tovik_sealed_text_problem(const char* sealed,
                                                  size_t length);

/* tovik_version returns the library's version, "major.minor.patch". */
TOVIK_C_API const char* tovik_version(void);

#ifdef __cplusplus
}
#endif

#endif /* TOVIK_C_H_ */
