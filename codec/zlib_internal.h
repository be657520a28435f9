// zlib_internal.h -- what the codec's two zlib users (compression.cc and
// stream.cc) share. Applications must not use this header; it exists for the
// codec itself.
#ifndef TOVIK_CODEC_ZLIB_INTERNAL_H_
#define TOVIK_CODEC_ZLIB_INTERNAL_H_

#include <zlib.h>

#include <cstddef>
#include <limits>

namespace tovik::internal {

// kMaxZlibPiece is the most bytes one zlib call takes or gives: zlib counts
// them in uInt, so longer data goes to it in pieces.
inline constexpr size_t kMaxZlibPiece = std::numeric_limits<uInt>::max();

// ZlibInput gives |p| the type of zlib's input pointers. zlib never writes
// through them; the type merely lacks the const.
inline Bytef* ZlibInput(const char* p) {
  return reinterpret_cast<Bytef*>(const_cast<char*>(p));
}

}  // namespace tovik::internal

#endif  // TOVIK_CODEC_ZLIB_INTERNAL_H_
