// decrypt_text_fuzzer.cc -- DecryptText on arbitrary text, and the sealing
// round trip on arbitrary bytes.

#include <cstdint>
#include <string>

#include <tovik/base64.h>
#include <tovik/sealing.h>
#include <tovik/status.h>
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string in(reinterpret_cast<const char*>(data), size);

  // Opening anything gives the decoded bytes' length rounded up to whole
  // cipher blocks, and sealing that again must encipher it back to exactly
  // those decoded bytes, zero-completed: the two directions are inverse.
  std::string opened = "stale";
  TOVIK_FUZZ_CHECK(tovik::DecryptText(in, opened) == tovik::kStatusOk);
  std::string decoded;
  tovik::Base64Decode(in, decoded);
  TOVIK_FUZZ_CHECK(opened.size() == (decoded.size() + 7) / 8 * 8);
  decoded.resize(opened.size(), '\0');
  std::string scratch = opened, resealed = "stale", canonical;
  TOVIK_FUZZ_CHECK(tovik::EncryptText(scratch, resealed) == tovik::kStatusOk);
  TOVIK_FUZZ_CHECK(scratch == decoded);
  tovik::Base64Encode(decoded, canonical);
  TOVIK_FUZZ_CHECK(resealed == canonical);

  // Any bytes survive sealing and opening, followed by their zero fill.
  std::string plain = in, sealed = "stale", back = "stale";
  TOVIK_FUZZ_CHECK(tovik::EncryptText(plain, sealed) == tovik::kStatusOk);
  TOVIK_FUZZ_CHECK(tovik::DecryptText(sealed, back) == tovik::kStatusOk);
  TOVIK_FUZZ_CHECK(back.size() == (size + 7) / 8 * 8);
  TOVIK_FUZZ_CHECK(back.compare(0, size, in) == 0);
  TOVIK_FUZZ_CHECK(back.find_first_not_of('\0', size) == std::string::npos);
  return 0;
}
