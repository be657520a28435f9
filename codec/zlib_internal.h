// zlib_internal.h -- what the codec's zlib users (compression.cc and
// stream.cc) share, and the gzip header reader that the tovik command's
// inflate uses as well. Applications must not use this header; it exists for
// the codec and its command.
#ifndef TOVIK_CODEC_ZLIB_INTERNAL_H_
#define TOVIK_CODEC_ZLIB_INTERNAL_H_

#include <zlib.h>

#include <cstddef>
#include <limits>
#include <string_view>

namespace tovik::internal {

// kMaxZlibPiece is the most bytes one zlib call takes or gives: zlib counts
// them in uInt, so longer data goes to it in pieces.
inline constexpr size_t kMaxZlibPiece = std::numeric_limits<uInt>::max();

// ZlibInput gives |p| the type of zlib's input pointers. zlib never writes
// through them; the type merely lacks the const.
inline Bytef* ZlibInput(const char* p) {
  return reinterpret_cast<Bytef*>(const_cast<char*>(p));
}

// GzipHeaderReader reads the header of a gzip member, from its magic bytes
// to the first byte of its deflate data, in as many pieces as it comes in
// and without holding it: the fixed ten bytes, then the extra field, name,
// comment and header CRC that its flag byte announces. It refuses a header
// whose magic bytes are wrong, whose method is not deflate (8), that sets a
// reserved flag bit (5 to 7), or whose header CRC does not match the low 16
// bits of the CRC-32 of the bytes before it. Used once per header.
class GzipHeaderReader {
 public:
  enum class Progress {
    kMore,  // all of the piece was header: give it the next one
    kDone,  // the header ended; the deflate data follows
    kBad,   // the header is refused; problem() says why
  };

  // Update reads the header on from |in| and stores in |taken| the bytes of
  // |in| it used: all of them with kMore, those up to the header's end with
  // kDone. Once done or refused it takes nothing more.
  Progress Update(std::string_view in, size_t& taken);

  // problem says why the header was refused, as the end of a sentence
  // ("its method is not deflate"); nullptr while it was not.
  const char* problem() const { return problem_; }

 private:
  enum class Field {
    kFixed,
    kExtraLength,
    kExtra,
    kName,
    kComment,
    kCrc,
    kEnd
  };

  // Next moves to the first field after |after| that the flags announce.
  void Next(Field after);
  // Complete checks a field gathered whole in |held_|; false refuses it.
  bool Complete();

  Field field_ = Field::kFixed;
  unsigned char held_[10] = {};  // the fixed fields, or a 2-byte field
  size_t held_size_ = 0;
  unsigned flags_ = 0;
  size_t extra_left_ = 0;
  uLong crc_ = crc32(0, Z_NULL, 0);  // of every header byte before the CRC
  const char* problem_ = nullptr;
};

}  // namespace tovik::internal

#endif  // TOVIK_CODEC_ZLIB_INTERNAL_H_
