// sealing.cc -- the sealing pair: cipher layer joined to the text layer.

#include <tovik/base64.h>
#include <tovik/blowfish.h>
#include <tovik/sealing.h>
#include <tovik/status.h>

#include <algorithm>
#include <cstring>

#include "codec/base64_internal.h"
#include "codec/blowfish_internal.h"

namespace tovik {
namespace {

// EncryptTextAppend enciphers its input a piece at a time in a buffer of its
// own, which stays in cache while Base64 reads it back. A whole piece is
// three Base64 groups' worth of cipher blocks, so pieces seal to exactly the
// text the whole would.
constexpr size_t kSealPiece = 24 * 256;

}  // namespace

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
  const size_t n = in.size();
  const size_t start = out.size();
  const size_t rounded = (n + 7) & ~size_t{7};
  out.resize(start + (rounded + 2) / 3 * 4);
  alignas(8) uint8_t piece[kSealPiece];
  char* sealed = out.data() + start;
  size_t done = 0;
  // At least one pass, so that an empty first use still keys the cipher.
  do {
    const size_t take = std::min(kSealPiece, n - done);
    if (take != 0) std::memcpy(piece, in.data() + done, take);
    // Only the last piece may be short; its zero fill fits behind it.
    int32_t length = static_cast<int32_t>(take);
    BlowfishCryptBuffer(piece, &length, kBlowfishEncipher);
    sealed +=
        internal::Base64EncodeInto(piece, static_cast<size_t>(length), sealed);
    done += take;
  } while (done < n);
  return kStatusOk;
}

int DecryptTextAppend(std::string_view in, std::string& out) {
  const size_t start = out.size();
  // Decoded straight into |out|, with room for the zero fill of the last
  // block, then deciphered where it lies.
  out.resize(start + (((in.size() + 3) / 4 * 3 + 7) & ~size_t{7}));
  auto* opened = reinterpret_cast<uint8_t*>(out.data() + start);
  const size_t n = internal::Base64DecodeInto(in.data(), in.size(), opened);
  out.resize(start + BlowfishCryptBytes(opened, n, kBlowfishDecipher));
  return kStatusOk;
}

void TrimZeroFill(std::string& opened) {
  // The fill is 0 to 7 bytes: the first byte of the last block is always data.
  size_t end = opened.size();
  const size_t floor = end > 7 ? end - 7 : 0;
  while (end > floor && opened[end - 1] == '\0') --end;
  opened.resize(end);
}

}  // namespace tovik
