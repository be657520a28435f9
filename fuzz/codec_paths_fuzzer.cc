// codec_paths_fuzzer.cc -- every codec path this CPU runs against the
// portable one, on arbitrary bytes: Blowfish both ways, Base64 encoding and
// lenient decoding. Inputs and outputs sit in heap blocks of exactly the size
// the contract grants, so the address sanitizer reports any access past them.

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <tovik/blowfish.h>
#include "codec/dispatch.h"
#include "fuzz/fuzz_check.h"

namespace {

using tovik::internal::CodecPath;

// A vector of exactly |n| bytes: its heap block ends where the data does.
std::vector<uint8_t> Copy(const uint8_t* data, size_t n) {
  return std::vector<uint8_t>(data, data + n);
}

const tovik::BlowfishContext& FuzzContext() {
  static const tovik::BlowfishContext context = [] {
    tovik::BlowfishContext c;
    const uint8_t key[] = "a key for comparing the paths";
    tovik::BlowfishSetKey(c, key, sizeof key - 1);
    return c;
  }();
  return context;
}

void CompareBlowfish(const CodecPath& path, const CodecPath& portable,
                     const uint8_t* data, size_t size, int32_t mode) {
  const size_t blocks = size / 8;
  if (blocks == 0) return;
  auto expected = Copy(data, blocks * 8), got = Copy(data, blocks * 8);
  portable.blowfish(FuzzContext(), expected.data(), blocks, mode);
  path.blowfish(FuzzContext(), got.data(), blocks, mode);
  TOVIK_FUZZ_CHECK(std::memcmp(expected.data(), got.data(), blocks * 8) == 0);
}

void CompareBase64(const CodecPath& path, const CodecPath& portable,
                   const uint8_t* data, size_t size) {
  const auto in = Copy(data, size);
  const size_t text_room = (size + 2) / 3 * 4;
  auto expected_text = std::make_unique<char[]>(text_room);
  auto text = std::make_unique<char[]>(text_room);
  const size_t expected_length =
      portable.base64Encode(in.data(), size, expected_text.get());
  TOVIK_FUZZ_CHECK(path.base64Encode(in.data(), size, text.get()) ==
                   expected_length);
  TOVIK_FUZZ_CHECK(
      std::memcmp(expected_text.get(), text.get(), expected_length) == 0);

  // The same bytes read as Base64 text: any byte may turn up in it.
  const char* chars = reinterpret_cast<const char*>(in.data());
  const size_t bytes_room = (size + 3) / 4 * 3;
  auto expected_bytes = std::make_unique<uint8_t[]>(bytes_room);
  auto bytes = std::make_unique<uint8_t[]>(bytes_room);
  const size_t expected_count =
      portable.base64Decode(chars, size, expected_bytes.get());
  TOVIK_FUZZ_CHECK(path.base64Decode(chars, size, bytes.get()) ==
                   expected_count);
  TOVIK_FUZZ_CHECK(
      std::memcmp(expected_bytes.get(), bytes.get(), expected_count) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The empty input is covered by the unit tests; skipping it keeps null
  // data pointers out of the comparisons below.
  if (size == 0) return 0;
  const auto paths = tovik::internal::AvailableCodecPaths();
  const CodecPath& portable = *paths.front();
  for (const CodecPath* path : paths.subspan(1)) {
    CompareBlowfish(*path, portable, data, size, tovik::kBlowfishEncipher);
    CompareBlowfish(*path, portable, data, size, tovik::kBlowfishDecipher);
    CompareBase64(*path, portable, data, size);
  }
  return 0;
}
