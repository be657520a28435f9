// compression.cc -- zlib streams over byte strings, gzip member headers read
// and checked piece by piece, and the compress-then-seal pair.

#include <tovik/base64.h>
#include <tovik/blowfish.h>
#include <tovik/compression.h>
#include <tovik/status.h>
#include <tovik/stream.h>
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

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
constexpr size_t kGzipMethodOffset = 2;
constexpr size_t kGzipFlagOffset = 3;
constexpr size_t kGzipTrailerSize = 8;
constexpr unsigned kGzipDeflate = 8;
constexpr unsigned kGzipHeaderCrc = 2;
constexpr unsigned kGzipExtra = 4;
constexpr unsigned kGzipName = 8;
constexpr unsigned kGzipComment = 16;
constexpr unsigned kGzipReservedFlags = 0xE0;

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
  size_t room = std::max(need, std::min(doubled, ceiling));
  // Room past half the ceiling would be followed by one more growth to it,
  // which copies the output at its largest while the old room still holds
  // it: about twice the limit at once. Go to the ceiling straight away.
  if (room > ceiling / 2) room = std::max(need, ceiling);
  // std::string::reserve may round a request up to twice the old room, a
  // fresh string takes it as it is.
  std::string larger;
  larger.reserve(room);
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

// SkipGzipHeader moves |pos| from a member's magic bytes past its header.
// Returns false when |in| ends inside it or the header is refused.
bool SkipGzipHeader(const std::string& in, size_t& pos) {
  internal::GzipHeaderReader header;
  size_t taken;
  if (header.Update(std::string_view(in).substr(pos), taken) !=
      internal::GzipHeaderReader::Progress::kDone)
    return false;
  pos += taken;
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

namespace internal {

GzipHeaderReader::Progress GzipHeaderReader::Update(std::string_view in,
                                                    size_t& taken) {
  taken = 0;
  while (field_ != Field::kEnd && problem_ == nullptr) {
    if (taken == in.size()) return Progress::kMore;
    const std::string_view rest = in.substr(taken);
    const Field reading = field_;
    size_t used = 0;
    switch (reading) {
      case Field::kFixed:
      case Field::kExtraLength:
      case Field::kCrc: {
        const size_t size = reading == Field::kFixed ? kGzipHeaderSize : 2;
        used = std::min(size - held_size_, rest.size());
        std::memcpy(held_ + held_size_, rest.data(), used);
        held_size_ += used;
        if (held_size_ == size && !Complete()) return Progress::kBad;
        break;
      }
      case Field::kExtra:
        used = std::min(extra_left_, rest.size());
        extra_left_ -= used;
        if (extra_left_ == 0) Next(Field::kExtra);
        break;
      case Field::kName:
      case Field::kComment: {
        const size_t zero = rest.find('\0');
        used = zero == std::string_view::npos ? rest.size() : zero + 1;
        if (zero != std::string_view::npos) Next(reading);
        break;
      }
      case Field::kEnd:
        break;
    }
    // The header CRC covers every byte before it.
    if (reading != Field::kCrc)
      crc_ = crc32_z(crc_, ZlibInput(rest.data()), used);
    taken += used;
  }
  return problem_ == nullptr ? Progress::kDone : Progress::kBad;
}

void GzipHeaderReader::Next(Field after) {
  held_size_ = 0;
  // The optional fields in the order they follow the fixed fields, each with
  // the flag that announces it.
  static constexpr struct {
    Field field;
    unsigned flag;
  } kOptional[] = {{Field::kExtraLength, kGzipExtra},
                   {Field::kName, kGzipName},
                   {Field::kComment, kGzipComment},
                   {Field::kCrc, kGzipHeaderCrc}};
  bool past = after == Field::kFixed;
  for (const auto& optional : kOptional) {
    if (past && (flags_ & optional.flag)) {
      field_ = optional.field;
      return;
    }
    // The extra field's data goes with its length.
    if (optional.field == after ||
        (after == Field::kExtra && optional.field == Field::kExtraLength))
      past = true;
  }
  field_ = Field::kEnd;
}

bool GzipHeaderReader::Complete() {
  switch (field_) {
    case Field::kFixed:
      flags_ = held_[kGzipFlagOffset];
      if (held_[0] != kGzipMagic0 || held_[1] != kGzipMagic1)
        problem_ = "it does not start with the gzip magic bytes";
      else if (held_[kGzipMethodOffset] != kGzipDeflate)
        problem_ = "its compression method is not deflate";
      else if (flags_ & kGzipReservedFlags)
        problem_ = "it sets reserved flag bits";
      else
        Next(Field::kFixed);
      break;
    case Field::kExtraLength:
      extra_left_ = held_[0] | held_[1] << 8;
      if (extra_left_ == 0)
        Next(Field::kExtra);
      else
        field_ = Field::kExtra;
      held_size_ = 0;
      break;
    case Field::kCrc:
      if ((held_[0] | held_[1] << 8) != (crc_ & 0xFFFF))
        problem_ = "its header CRC does not match";
      else
        Next(Field::kCrc);
      break;
    default:
      break;
  }
  return problem_ == nullptr;
}

}  // namespace internal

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
