// compression.cc -- zlib streams over byte strings, gzip member headers read
// by hand, and the compress-then-seal pair.

#include <tovik/compression.h>

#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

#include <tovik/base64.h>
#include <tovik/blowfish.h>
#include <tovik/status.h>

namespace tovik {
namespace {

// Every stream set-up asks for the version the module is built against. zlib
// only compares the first character, so any 1.x library accepts it.
constexpr char kZlibVersion[] = "1.2.3";

constexpr size_t kGrowthStep = 16384;  // room added to |out| per inflate pass
constexpr int kSealingLevel = 9;
constexpr int kZlibWindowBits = 15;
constexpr int kRawWindowBits = -15;

constexpr unsigned char kGzipMagic0 = 0x1F;
constexpr unsigned char kGzipMagic1 = 0x8B;
constexpr size_t kGzipHeaderSize = 10;
constexpr size_t kGzipFlagOffset = 3;
constexpr size_t kGzipTrailerSize = 8;
constexpr unsigned kGzipHeaderCrc = 2;
constexpr unsigned kGzipExtra = 4;
constexpr unsigned kGzipName = 8;
constexpr unsigned kGzipComment = 16;

// zlib counts bytes in uInt; longer strings go to it in pieces of this size.
constexpr size_t kMaxPiece = std::numeric_limits<uInt>::max();

Bytef* AsBytes(const char* p) {
  // zlib never writes through next_in; its type merely lacks the const.
  return reinterpret_cast<Bytef*>(const_cast<char*>(p));
}

unsigned Byte(const std::string& s, size_t i) {
  return static_cast<unsigned char>(s[i]);
}

// Inflate runs |stream|, already set up, over the |size| bytes at |data|,
// writing into |out| from its start. Each pass gives it kGrowthStep more
// bytes of room; passes go on while inflate returns Z_OK, so output that zlib
// still holds is drained even after the last input byte was taken. Returns
// inflate's last result, cuts |out| to the bytes produced, and sets
// |consumed| to the input bytes taken.
int Inflate(z_stream& stream, const char* data, size_t size, int flush,
            std::string& out, size_t& consumed) {
  size_t fed = 0, produced = 0;
  int result;
  do {
    if (stream.avail_in == 0 && fed < size) {
      const size_t piece = std::min(size - fed, kMaxPiece);
      stream.next_in = AsBytes(data + fed);
      stream.avail_in = static_cast<uInt>(piece);
      fed += piece;
    }
    out.resize(produced + kGrowthStep);
    stream.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
    stream.avail_out = static_cast<uInt>(kGrowthStep);
    result = inflate(&stream, flush);
    produced += kGrowthStep - stream.avail_out;
  } while (result == Z_OK);
  out.resize(produced);
  consumed = fed - stream.avail_in;
  return result;
}

// InflateAttempt is one framing's try at DecompressSlice's data: a stream of
// its own with |window_bits|, inflated with Z_SYNC_FLUSH and ended. Returns
// the set-up's result when that fails, else inflate's last result.
int InflateAttempt(const char* data, size_t size, int window_bits,
                   std::string& out, size_t& consumed) {
  out.clear();
  consumed = 0;
  z_stream stream{};
  const int setup = inflateInit2_(&stream, window_bits, kZlibVersion,
                                  static_cast<int>(sizeof(z_stream)));
  if (setup != Z_OK) return setup;
  const int result = Inflate(stream, data, size, Z_SYNC_FLUSH, out, consumed);
  inflateEnd(&stream);
  return result;
}

// SkipGzipHeader moves |pos| from a member's magic bytes past its fixed
// header and the optional fields its flag byte announces. Returns false when
// |in| ends inside them.
bool SkipGzipHeader(const std::string& in, size_t& pos) {
  if (in.size() - pos < kGzipHeaderSize) return false;
  const unsigned flags = Byte(in, pos + kGzipFlagOffset);
  pos += kGzipHeaderSize;
  if (flags & kGzipExtra) {
    if (in.size() - pos < 2) return false;
    const size_t extra_length = Byte(in, pos) | Byte(in, pos + 1) << 8;
    pos += 2;
    if (in.size() - pos < extra_length) return false;
    pos += extra_length;
  }
  for (unsigned text_field : {kGzipName, kGzipComment}) {
    if (!(flags & text_field)) continue;
    const size_t zero = in.find('\0', pos);
    if (zero == std::string::npos) return false;
    pos = zero + 1;
  }
  if (flags & kGzipHeaderCrc) {
    if (in.size() - pos < 2) return false;
    pos += 2;
  }
  return true;
}

uint32_t ReadLittleEndian32(const std::string& in, size_t pos) {
  return Byte(in, pos) | Byte(in, pos + 1) << 8 | Byte(in, pos + 2) << 16 |
         static_cast<uint32_t>(Byte(in, pos + 3)) << 24;
}

// TrailerMatches checks the gzip trailer at |pos| in |in| (CRC-32, then the
// size modulo 2^32, both little-endian) against the inflated |data|.
bool TrailerMatches(const std::string& in, size_t pos,
                    const std::string& data) {
  uLong crc = crc32(0, Z_NULL, 0);
  for (size_t done = 0; done < data.size();) {
    const size_t piece = std::min(data.size() - done, kMaxPiece);
    crc = crc32(crc, AsBytes(data.data() + done), static_cast<uInt>(piece));
    done += piece;
  }
  return ReadLittleEndian32(in, pos) == static_cast<uint32_t>(crc) &&
         ReadLittleEndian32(in, pos + 4) == static_cast<uint32_t>(data.size());
}

}  // namespace

int CompressString(const std::string& in, std::string& out, int level) {
  // The stream gets exactly the input's length as room and is never given
  // more: compression succeeds only when it saves room (or breaks even).
  out.assign(in.size(), '\0');
  z_stream stream{};
  // One deflate call takes the whole text, and zlib counts in uInt.
  if (in.size() > kMaxPiece ||
      deflateInit_(&stream, level, kZlibVersion,
                   static_cast<int>(sizeof(z_stream))) != Z_OK) {
    out.clear();
    return kStatusCompressionFailed;
  }
  stream.next_in = AsBytes(in.data());
  stream.avail_in = static_cast<uInt>(in.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&stream, Z_FINISH);
  const int end = deflateEnd(&stream);
  if (result != Z_STREAM_END || end != Z_OK) {
    out.clear();
    return kStatusCompressionFailed;
  }
  out.resize(out.size() - stream.avail_out);
  return kStatusOk;
}

int DecompressString(const std::string& in, std::string& out) {
  out.clear();
  if (in.empty()) return kStatusOk;
  z_stream stream{};
  if (inflateInit_(&stream, kZlibVersion, static_cast<int>(sizeof(z_stream))) !=
      Z_OK) {
    inflateEnd(&stream);
    return kStatusCompressionFailed;
  }
  size_t consumed;
  // Only the stream's end counts: running out of input first means the stream
  // was cut short, and a wrong Adler-32 shows as a data error.
  const int result =
      Inflate(stream, in.data(), in.size(), Z_NO_FLUSH, out, consumed);
  inflateEnd(&stream);
  if (result != Z_STREAM_END) {
    out.clear();
    return kStatusCompressionFailed;
  }
  return kStatusOk;
}

int DecompressSlice(const std::string& in, std::string& out, int offset,
                    int length) {
  out.clear();
  if (offset < 0 || length < 0) return kStatusCompressionFailed;
  size_t pos = static_cast<size_t>(offset);
  if (pos > in.size() || static_cast<size_t>(length) > in.size() - pos)
    return kStatusCompressionFailed;
  size_t end = length == 0 ? in.size() : pos + length;

  const bool gzip = in.size() - pos >= 2 && Byte(in, pos) == kGzipMagic0 &&
                    Byte(in, pos + 1) == kGzipMagic1;
  int window_bits = kZlibWindowBits;
  if (gzip) {
    // A member runs to the end of |in|, whatever |length| says, and keeps
    // room for its trailer there.
    if (!SkipGzipHeader(in, pos) || in.size() - pos < kGzipTrailerSize)
      return kStatusCompressionFailed;
    end = in.size() - kGzipTrailerSize;
    window_bits = kRawWindowBits;
  }

  const char* data = in.data() + pos;
  const size_t size = end - pos;
  size_t consumed;
  int result = InflateAttempt(data, size, window_bits, out, consumed);
  // Data that is not of the first framing may be of the other one. A stream
  // cut short stops with Z_BUF_ERROR instead and is not retried.
  if (result == Z_DATA_ERROR)
    result = InflateAttempt(data, size, -window_bits, out, consumed);
  if (result != Z_STREAM_END) return kStatusCompressionFailed;
  // The trailer follows the deflate data, which ends at least 8 bytes before
  // the end of |in|; further members or bytes after it are not looked at.
  if (gzip && !TrailerMatches(in, pos + consumed, out))
    return kStatusCompressionFailed;
  return kStatusOk;
}

int EncryptCompressedText(std::string& in, std::string& out) {
  if (int status = CompressString(in, out, kSealingLevel); status != kStatusOk)
    return status;
  if (int status = BlowfishEncryptString(out, in); status != kStatusOk)
    return status;
  return Base64Encode(in, out);
}

int DecryptCompressedText(std::string& in, std::string& out) {
  if (int status = Base64Decode(in, out); status != kStatusOk) return status;
  if (int status = BlowfishDecryptString(out, in); status != kStatusOk)
    return status;
  // The zero fill of the last cipher block lies after the stream's end.
  return DecompressString(in, out);
}

}  // namespace tovik
