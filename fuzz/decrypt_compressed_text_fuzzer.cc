// decrypt_compressed_text_fuzzer.cc -- DecryptCompressedText on arbitrary
// text, and the compressed sealing round trip on arbitrary bytes.

#include <cstdint>
#include <string>

#include <tovik/base64.h>
#include <tovik/blowfish.h>
#include <tovik/compression.h>
#include <tovik/status.h>
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  // Opening leaves the deciphered bytes in its input and gives exactly what
  // they decompress to, or nothing.
  std::string in = text, out = "stale";
  const int status = tovik::DecryptCompressedText(in, out);
  std::string deciphered, inflated;
  tovik::Base64Decode(text, deciphered);
  tovik::BlowfishDecryptString(deciphered, deciphered);
  TOVIK_FUZZ_CHECK(in == deciphered);
  TOVIK_FUZZ_CHECK(status == tovik::DecompressString(deciphered, inflated));
  TOVIK_FUZZ_CHECK(out == inflated);

  // Any bytes that compress seal and open back exactly; the others fail
  // without touching their input.
  std::string plain = text, sealed = "stale", back = "stale";
  if (tovik::EncryptCompressedText(plain, sealed) == tovik::kStatusOk) {
    TOVIK_FUZZ_CHECK(plain.size() % 8 == 0);
    TOVIK_FUZZ_CHECK(tovik::DecryptCompressedText(sealed, back) ==
                     tovik::kStatusOk);
    TOVIK_FUZZ_CHECK(back == text);
  } else {
    TOVIK_FUZZ_CHECK(sealed.empty());
    TOVIK_FUZZ_CHECK(plain == text);
  }
  return 0;
}
