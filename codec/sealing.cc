// sealing.cc -- the sealing pair: cipher layer joined to the text layer.

#include <tovik/base64.h>
#include <tovik/blowfish.h>
#include <tovik/sealing.h>
#include <tovik/status.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "codec/base64_internal.h"
#include "codec/blowfish_internal.h"
#include "codec/sealing_internal.h"

namespace tovik {
namespace internal {
namespace {

// SealAppend enciphers its input a piece at a time in a buffer of its
// own, which stays in cache while Base64 reads it back. A whole piece is
// three Base64 groups' worth of cipher blocks, so pieces seal to exactly the
// text the whole would.
constexpr size_t kSealPiece = 24 * 256;

// Grow adds |add| bytes to |out| and returns where they start. Lengths near
// the top of size_t are refused before they wrap into a short buffer.
char* Grow(std::string& out, size_t add) {
  if (add > out.max_size() - out.size())
    throw std::length_error("tovik: text too long");
  const size_t start = out.size();
  out.resize(start + add);
  return out.data() + start;
}

// GrowReading is Grow for an appending form whose input |in| may be a view
// into |out| itself: when it is, |in| is moved to where those bytes lie once
// |out| has grown, which may have moved them. The new bytes start past
// everything |out| held, so they never overlap |in|.
char* GrowReading(std::string& out, size_t add, std::string_view& in) {
  const auto held = reinterpret_cast<uintptr_t>(out.data());
  const auto at = reinterpret_cast<uintptr_t>(in.data());
  const bool inside = !in.empty() && at >= held && at - held < out.size();
  const size_t offset = at - held;
  char* added = Grow(out, add);
  if (inside) in = std::string_view(out.data() + offset, in.size());
  return added;
}

}  // namespace

void SealInto(const BlowfishContext& context, std::string_view in, char* out) {
  const size_t n = in.size();
  alignas(8) uint8_t piece[kSealPiece];
  for (size_t done = 0; done < n;) {
    const size_t take = std::min(kSealPiece, n - done);
    std::memcpy(piece, in.data() + done, take);
    // Only the last piece may be short; its zero fill fits behind it.
    const size_t length =
        BlowfishCryptBytes(context, piece, take, kBlowfishEncipher);
    out += Base64EncodeInto(piece, length, out);
    done += take;
  }
}

size_t OpenInto(const BlowfishContext& context, std::string_view in,
                uint8_t* out) {
  // Decoded straight into |out|, then deciphered where it lies.
  const size_t n = Base64DecodeInto(in.data(), in.size(), out);
  BlowfishCryptBytes(context, out, n, kBlowfishDecipher);
  return n;
}

size_t WithoutZeroFill(const void* opened, size_t n) {
  // The fill is 0 to 7 bytes: the first byte of the last block is always data.
  const auto* bytes = static_cast<const uint8_t*>(opened);
  const size_t floor = n > 7 ? n - 7 : 0;
  while (n > floor && bytes[n - 1] == 0) --n;
  return n;
}

void SealAppend(const BlowfishContext& context, std::string_view in,
                std::string& out) {
  if (in.size() > kMaxSealable) throw std::length_error("tovik: text too long");
  char* sealed = GrowReading(out, SealedLength(in.size()), in);
  SealInto(context, in, sealed);
}

size_t OpenAppend(const BlowfishContext& context, std::string_view in,
                  std::string& out) {
  const size_t start = out.size();
  auto* opened =
      reinterpret_cast<uint8_t*>(GrowReading(out, OpenedRoom(in.size()), in));
  const size_t n = OpenInto(context, in, opened);
  out.resize(start + ((n + 7) & ~size_t{7}));
  return n;
}

}  // namespace internal

int EncryptText(std::string& in, std::string& out) {
  if (int status = BlowfishEncryptString(in, in); status != kStatusOk)
    return status;
  return Base64Encode(in, out);
}

int DecryptText(const std::string& in, std::string& out) {
  out.clear();
  return DecryptTextAppend(in, out);
}

int EncryptTextAppend(std::string_view in, std::string& out) {
  internal::SealAppend(internal::SharedContext(), in, out);
  return kStatusOk;
}

int DecryptTextAppend(std::string_view in, std::string& out) {
  internal::OpenAppend(internal::SharedContext(), in, out);
  return kStatusOk;
}

void TrimZeroFill(std::string& opened) {
  opened.resize(internal::WithoutZeroFill(opened.data(), opened.size()));
}

const char* SealedTextProblem(std::string_view sealed) {
  const size_t n = sealed.size();
  // The characters first: a text that went through a tool which wrapped it
  // is told so, whatever its length.
  size_t padding = 0;
  for (size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(sealed[i]);
    if (c == '\n' || c == '\r') return "it holds a line break";
    if (c == '=') {
      ++padding;
      continue;
    }
    if (c >= 128 || Base64DecodeTable[c] >= 64)
      return "it holds a character outside the Base64 alphabet";
    if (padding != 0) return "it has \"=\" before its end";
  }
  if (n % 4 != 0) return "its length is not a multiple of 4";
  if (padding > 2) return "it has more than two \"=\" at its end";
  if ((n / 4 * 3 - padding) % 8 != 0)
    return "it decodes to a length that is not a whole number of 8-byte "
           "blocks";
  // The last digit before the padding carries bits no byte uses: 4 of them
  // after one digit pair ("xx=="), 2 after three digits ("xxx=").
  if (padding != 0) {
    const uint8_t last =
        Base64DecodeTable[static_cast<unsigned char>(sealed[n - padding - 1])];
    if ((last & (padding == 2 ? 0x0f : 0x03)) != 0)
      return "the unused bits of its last digit are not zero";
  }
  return nullptr;
}

}  // namespace tovik
