// compression.cc -- zlib streams over byte strings, gzip member headers read
// by hand, and the compress-then-seal pair.

#include <tovik/base64.h>
#include <tovik/blowfish.h>
#include <tovik/compression.h>
#include <tovik/status.h>
#include <tovik/stream.h>
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "codec/blowfish_internal.h"
#include "codec/sealing_internal.h"
#include "codec/zlib_internal.h"

namespace tovik {
namespace {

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

using internal::kMaxZlibPiece;
using internal::ZlibInput;

unsigned Byte(const std::string& s, size_t i) {
  return static_cast<unsigned char>(s[i]);
}

// How an InflateAll ended.
enum class Inflated {
  kEnd,        // the stream's end, with its check
  kDataError,  // damaged data
  kCut,        // anything else: cut short, a preset dictionary
  kTooLarge,   // more output than the limit
};

// Discard empties |out| and gives its memory back, which after a refusal
// may be as large as the limit.
void Discard(std::string& out) { std::string().swap(out); }

// MakeRoom gives |out| room for one more Inflater::Update. The room grows
// geometrically, as std::string's own does, but never past what a limit of
// |max_output| lets the output reach: left to itself the string would
// double to about twice the limit just before the output passes it.
void MakeRoom(std::string& out, size_t max_output) {
  // One Update appends less than this.
  constexpr size_t kUpdateRoom = 2 * Inflater::kMaxUpdateOutput;
  const size_t need = out.size() + kUpdateRoom;
  if (out.capacity() >= need) return;
  const size_t most = out.max_size();
  const size_t ceiling = std::min(
      most, max_output > most - kUpdateRoom ? most : max_output + kUpdateRoom);
  const size_t doubled = out.capacity() > most / 2 ? most : 2 * out.capacity();
  // std::string::reserve may round a request up to twice the old room, a
  // fresh string takes it as it is.
  std::string larger;
  larger.reserve(std::max(need, std::min(doubled, ceiling)));
  larger.append(out);
  out.swap(larger);
}

// InflateAll inflates the |size| bytes at |data| with an Inflater of
// |window_bits| into |out|, from its start, and stops once |out| holds more
// than |max_output| bytes. |out| keeps what was inflated and |consumed|
// counts the input bytes taken.
Inflated InflateAll(const char* data, size_t size, int window_bits,
                    size_t max_output, std::string& out, size_t& consumed) {
  out.clear();
  consumed = 0;
  Inflater inflater(window_bits);
  const std::string_view in(data, size);
  while (!inflater.finished()) {
    MakeRoom(out, max_output);
    size_t taken;
    const size_t before = out.size();
    if (inflater.Update(in.substr(consumed), out, taken) != kStatusOk)
      return inflater.data_error() ? Inflated::kDataError : Inflated::kCut;
    consumed += taken;
    if (out.size() > max_output) return Inflated::kTooLarge;
    if (taken == 0 && out.size() == before && !inflater.finished())
      return Inflated::kCut;  // all input taken, no end
  }
  return Inflated::kEnd;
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
    const size_t piece = std::min(data.size() - done, kMaxZlibPiece);
    crc = crc32(crc, ZlibInput(data.data() + done), static_cast<uInt>(piece));
    done += piece;
  }
  return ReadLittleEndian32(in, pos) == static_cast<uint32_t>(crc) &&
         ReadLittleEndian32(in, pos + 4) == static_cast<uint32_t>(data.size());
}

}  // namespace

int CompressString(const std::string& in, std::string& out, int level) {
  out.clear();
  // The stream may take no more room than the input: compression succeeds
  // only when it saves room (or breaks even). One zlib call used to take the
  // whole text, and the limit of 4 GiB stays.
  if (in.size() > kMaxZlibPiece) return kStatusCompressionFailed;
  Deflater deflater(level, in.size());
  if (deflater.Update(in, out) != kStatusOk ||
      deflater.Finish(out) != kStatusOk) {
    out.clear();
    return kStatusCompressionFailed;
  }
  return kStatusOk;
}

int DecompressString(const std::string& in, std::string& out,
                     size_t max_output) {
  out.clear();
  if (in.empty()) return kStatusOk;
  // Only the stream's end counts: running out of input first means the stream
  // was cut short, and a wrong Adler-32 shows as a data error.
  size_t consumed;
  const Inflated end = InflateAll(in.data(), in.size(), kZlibWindowBits,
                                  max_output, out, consumed);
  if (end == Inflated::kEnd) return kStatusOk;
  Discard(out);
  return end == Inflated::kTooLarge ? kStatusTooLarge
                                    : kStatusCompressionFailed;
}

int DecompressSlice(const std::string& in, std::string& out, int offset,
                    int length, size_t max_output) {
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
  Inflated result =
      InflateAll(data, size, window_bits, max_output, out, consumed);
  // Data that is not of the first framing may be of the other one. A stream
  // cut short stops with kCut instead and is not retried.
  if (result == Inflated::kDataError)
    result = InflateAll(data, size, -window_bits, max_output, out, consumed);
  if (result == Inflated::kTooLarge) {
    Discard(out);
    return kStatusTooLarge;
  }
  if (result != Inflated::kEnd) return kStatusCompressionFailed;
  // The trailer follows the deflate data, which ends at least 8 bytes before
  // the end of |in|; further members or bytes after it are not looked at.
  if (gzip && !TrailerMatches(in, pos + consumed, out))
    return kStatusCompressionFailed;
  return kStatusOk;
}

namespace internal {

int SealCompressed(const BlowfishContext& context, std::string& in,
                   std::string& out) {
  if (int status = CompressString(in, out, kSealingLevel); status != kStatusOk)
    return status;
  BlowfishCryptString(context, out, in, kBlowfishEncipher);
  return Base64Encode(in, out);
}

int OpenCompressed(const BlowfishContext& context, std::string& in,
                   std::string& out, size_t max_output) {
  if (int status = Base64Decode(in, out); status != kStatusOk) return status;
  BlowfishCryptString(context, out, in, kBlowfishDecipher);
  // The zero fill of the last cipher block lies after the stream's end.
  return DecompressString(in, out, max_output);
}

}  // namespace internal

int EncryptCompressedText(std::string& in, std::string& out) {
  return internal::SealCompressed(internal::SharedContext(), in, out);
}

int DecryptCompressedText(std::string& in, std::string& out,
                          size_t max_output) {
  return internal::OpenCompressed(internal::SharedContext(), in, out,
                                  max_output);
}

}  // namespace tovik
