// sealing.cc -- the sealing pair: cipher layer joined to the text layer.

#include <tovik/sealing.h>

#include <tovik/base64.h>
#include <tovik/blowfish.h>
#include <tovik/status.h>

namespace tovik {

int EncryptText(std::string& in, std::string& out) {
  if (int status = BlowfishEncryptString(in, in); status != kStatusOk)
    return status;
  return Base64Encode(in, out);
}

int DecryptText(const std::string& in, std::string& out) {
  // Room for the decoded bytes completed to whole blocks, so that neither
  // stage reallocates: deciphering in place may grow the text by up to 7.
  out.reserve(((in.size() + 3) / 4 * 3 + 7) & ~size_t{7});
  if (int status = Base64Decode(in, out); status != kStatusOk) return status;
  return BlowfishDecryptString(out, out);
}

void TrimZeroFill(std::string& opened) {
  // The fill is 0 to 7 bytes: the first byte of the last block is always data.
  size_t end = opened.size();
  const size_t floor = end > 7 ? end - 7 : 0;
  while (end > floor && opened[end - 1] == '\0') --end;
  opened.resize(end);
}

}  // namespace tovik
