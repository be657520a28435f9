// codec_bench.cc -- the codec's cipher, Base64 and sealing operations on every
// path this machine runs, each next to OpenSSL doing the same work on the
// same data, so that every figure has a ratio beside it.
//
// Names are operation/implementation/size; "openssl" is the reference
// implementation, the others are codec paths (the last listed is the one
// the codec chooses by itself).

#define OPENSSL_SUPPRESS_DEPRECATED
#include <benchmark/benchmark.h>
#include <openssl/blowfish.h>
#include <openssl/evp.h>
#include <tovik/base64.h>
#include <tovik/blowfish.h>
#include <tovik/compression.h>
#include <tovik/sealing.h>
#include <zlib.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "codec/cipher_key.h"
#include "codec/dispatch.h"

namespace tovik {
namespace {

// Each operation is registered once per size: 64 bytes, 4 KiB and 1 MiB. The size is also the last
// part of the benchmark name and the byte count credited per iteration.
constexpr size_t kSizes[] = {64, 4096, 1 << 20};
// The built-in key, the same bytes on both sides so that both do equal work.
constexpr uint8_t kKey[8] = {TOVIK_CIPHER_KEY_BYTES};

// The generator is seeded with n, so a given size always yields the same bytes, on every run and
// for every implementation measured at that size.
std::string RandomBytes(size_t n) {
  std::mt19937 rng(static_cast<unsigned>(n));
  std::string out(n, '\0');
  for (auto& c : out) c = static_cast<char>(rng());
  return out;
}

// Produces the input of the Base64 decode benchmarks with the codec's own encoder, so both sides
// decode identical text.
std::string Encoded(const std::string& bytes) {
  std::string text;
  Base64Encode(bytes, text);
  return text;
}

// The static local builds the OpenSSL key schedule once, on first use, from the codec's 8 key
// bytes; later calls return it, which keeps key setup out of the timed loops.
const BF_KEY& OpenSslKey() {
  static const BF_KEY key = [] {
    BF_KEY k;
    BF_set_key(&k, sizeof kKey, kKey);
    return k;
  }();
  return key;
}

// Works in place, one 8-byte block at a time; a tail shorter than a block is left as it is. For
// example, n = 20 processes blocks at 0 and 8 and leaves the last 4 bytes.
void OpenSslEcb(uint8_t* data, size_t n, int direction) {
  for (size_t i = 0; i + 8 <= n; i += 8)
    BF_ecb_encrypt(data + i, data + i, &OpenSslKey(), direction);
}

// The sealing pair as OpenSSL would do it: zero fill, ECB, EVP_EncodeBlock,
// and back.
void OpenSslSeal(const std::string& plain, std::vector<uint8_t>& scratch,
                 std::vector<uint8_t>& text) {
  // Adding 7 and clearing the low three bits rounds up to whole blocks: n = 13 gives 16, n = 16
  // stays 16, and n = 0 stays 0.
  const size_t n = plain.size(), rounded = (n + 7) & ~size_t{7};
  scratch.assign(rounded, 0);
  std::memcpy(scratch.data(), plain.data(), n);
  OpenSslEcb(scratch.data(), rounded, BF_ENCRYPT);
  // Four characters per started group of three bytes, plus one for the NUL that EVP_EncodeBlock
  // writes: rounded = 16 gives 6 groups, 24 characters and 25 bytes.
  text.resize((rounded + 2) / 3 * 4 + 1);
  EVP_EncodeBlock(text.data(), scratch.data(), static_cast<int>(rounded));
}

void OpenSslOpen(const std::string& sealed, std::vector<uint8_t>& out) {
  // Three bytes of room per four characters, plus 8 spare, so that rounding the decoded length up
  // to a whole block below stays inside the buffer.
  out.resize((sealed.size() + 3) / 4 * 3 + 8);
  const int n = EVP_DecodeBlock(out.data(),
                                reinterpret_cast<const uint8_t*>(sealed.data()),
                                static_cast<int>(sealed.size()));
  // The length EVP_DecodeBlock reports is rounded up to whole blocks before deciphering, as the
  // sealing side enciphered whole blocks.
  OpenSslEcb(out.data(), (static_cast<size_t>(n) + 7) & ~size_t{7}, BF_DECRYPT);
}

// Text that compresses: words drawn from a small vocabulary.
std::string CompressibleText(size_t n) {
  static const char* const kWords[] = {"alpha ", "bravo ", "charlie ",
                                       "delta ", "echo ",  "foxtrot ",
                                       "golf ",  "hotel ", "india "};
  // Seeded with n like RandomBytes; words are appended until n is reached, and the resize cuts the
  // last word at n.
  std::mt19937 rng(static_cast<unsigned>(n));
  std::string out;
  while (out.size() < n) out += kWords[rng() % 9];
  out.resize(n);
  return out;
}

// The compressed sealing pair as it would be done with zlib and OpenSSL:
// compress at level 9, then as OpenSslSeal; and back.
void OpenSslSealCompressed(const std::string& plain,
                           std::vector<uint8_t>& compressed,
                           std::vector<uint8_t>& text) {
  // compressBound gives room for the worst case, and compress2 replaces size with the actual
  // compressed length; the 8 extra bytes leave room for the block padding below.
  uLongf size = compressBound(plain.size());
  compressed.resize(size + 8);
  compress2(compressed.data(), &size,
            reinterpret_cast<const Bytef*>(plain.data()), plain.size(), 9);
  // The bytes between the compressed length and the block boundary are zeroed, as OpenSslSeal's
  // zero fill does.
  const size_t rounded = (size + 7) & ~uLongf{7};
  std::fill(compressed.begin() + size, compressed.begin() + rounded, 0);
  OpenSslEcb(compressed.data(), rounded, BF_ENCRYPT);
  text.resize((rounded + 2) / 3 * 4 + 1);
  EVP_EncodeBlock(text.data(), compressed.data(), static_cast<int>(rounded));
}

// Opens as OpenSslOpen does, then inflates into a buffer of the known plaintext size; used tells
// uncompress2 how many deciphered bytes it may read.
void OpenSslOpenCompressed(const std::string& sealed, size_t plain_size,
                           std::vector<uint8_t>& deciphered,
                           std::vector<uint8_t>& out) {
  OpenSslOpen(sealed, deciphered);
  out.resize(plain_size);
  uLongf size = plain_size;
  uLong used = deciphered.size();
  uncompress2(out.data(), &size, deciphered.data(), &used);
}

using Body = std::function<void(benchmark::State&)>;

// Registers |body| as operation/implementation/size; a codec path is made
// active before the timed loop.
void Add(const std::string& op, const char* impl, size_t size, Body body) {
  // For example "Base64Encode/openssl/4096".
  const std::string name = op + "/" + impl + "/" + std::to_string(size);
  // Held as a std::string and captured by value, so the test against "openssl" compares text, not
  // pointers.
  const std::string path = impl;
  benchmark::RegisterBenchmark(
      name.c_str(), [path, size, body](benchmark::State& state) {
        // The path is selected inside the benchmark each time it runs, so every run measures the
        // path its name gives, whatever order the benchmarks run in.
        if (path != "openssl") internal::UseCodecPath(path);
        body(state);
        // Throughput is counted in input bytes for every implementation, so figures for the same
        // operation and size compare directly.
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                                static_cast<int64_t>(size));
      });
}

void RegisterAll() {
  const auto paths = internal::AvailableCodecPaths();
  for (size_t size : kSizes) {
    const std::string bytes = RandomBytes(size);
    const std::string text = Encoded(bytes);
    // The sealed text is made once, untimed, as input to DecryptText. scratch is a copy, because
    // EncryptText uses its input as scratch.
    std::string sealed, scratch = bytes;
    EncryptText(scratch, sealed);

    for (int dir : {BF_ENCRYPT, BF_DECRYPT}) {
      const std::string op =
          dir == BF_ENCRYPT ? "BlowfishEncrypt" : "BlowfishDecrypt";
      // The buffer is copied once; each iteration re-enciphers the previous result, so the data
      // changes but the work per iteration stays the same.
      Add(op, "openssl", size, [bytes, dir](benchmark::State& state) {
        std::string buffer = bytes;
        auto* data = reinterpret_cast<uint8_t*>(buffer.data());
        for (auto _ : state) {
          OpenSslEcb(data, buffer.size(), dir);
          benchmark::DoNotOptimize(data);
          benchmark::ClobberMemory();
        }
      });
      for (const internal::CodecPath* p : paths) {
        Add(op, p->name, size, [bytes, dir](benchmark::State& state) {
          std::string buffer = bytes;
          for (auto _ : state) {
            // In place, as the sealing pair calls it.
            if (dir == BF_ENCRYPT)
              BlowfishEncryptString(buffer, buffer);
            else
              BlowfishDecryptString(buffer, buffer);
            benchmark::DoNotOptimize(buffer.data());
            benchmark::ClobberMemory();
          }
        });
      }
    }

    Add("Base64Encode", "openssl", size, [bytes](benchmark::State& state) {
      // One byte beyond the encoded length for the NUL that EVP_EncodeBlock appends.
      std::vector<uint8_t> out((bytes.size() + 2) / 3 * 4 + 1);
      const auto* in = reinterpret_cast<const uint8_t*>(bytes.data());
      for (auto _ : state) {
        benchmark::DoNotOptimize(
            EVP_EncodeBlock(out.data(), in, static_cast<int>(bytes.size())));
        benchmark::ClobberMemory();
      }
    });
    Add("Base64Decode", "openssl", size, [text](benchmark::State& state) {
      std::vector<uint8_t> out((text.size() + 3) / 4 * 3);
      const auto* in = reinterpret_cast<const uint8_t*>(text.data());
      for (auto _ : state) {
        benchmark::DoNotOptimize(
            EVP_DecodeBlock(out.data(), in, static_cast<int>(text.size())));
        benchmark::ClobberMemory();
      }
    });
    for (const internal::CodecPath* p : paths) {
      Add("Base64Encode", p->name, size, [bytes](benchmark::State& state) {
        std::string out;
        for (auto _ : state) {
          Base64Encode(bytes, out);
          benchmark::DoNotOptimize(out.data());
          benchmark::ClobberMemory();
        }
      });
      Add("Base64Decode", p->name, size, [text](benchmark::State& state) {
        std::string out;
        for (auto _ : state) {
          Base64Decode(text, out);
          benchmark::DoNotOptimize(out.data());
          benchmark::ClobberMemory();
        }
      });
    }

    // The compressed pair on compressible text, with the portable path and
    // the default one: zlib's deflate at level 9 dominates both.
    const std::string words = CompressibleText(size);
    // The compressed seal is made once, untimed, as input to the decrypt benchmarks; words_scratch
    // spares words from being used as scratch.
    std::string compressed_sealed, words_scratch = words;
    EncryptCompressedText(words_scratch, compressed_sealed);
    Add("EncryptCompressedText", "openssl", size,
        [words](benchmark::State& state) {
          std::vector<uint8_t> compressed, text;
          for (auto _ : state) {
            OpenSslSealCompressed(words, compressed, text);
            benchmark::DoNotOptimize(text.data());
            benchmark::ClobberMemory();
          }
        });
    Add("DecryptCompressedText", "openssl", size,
        [compressed_sealed, size](benchmark::State& state) {
          std::vector<uint8_t> deciphered, out;
          for (auto _ : state) {
            // The plaintext size is passed in, since OpenSSL's inflate needs an output buffer of
            // known size.
            OpenSslOpenCompressed(compressed_sealed, size, deciphered, out);
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
          }
        });
    for (const internal::CodecPath* p : {paths.front(), paths.back()}) {
      Add("EncryptCompressedText", p->name, size,
          [words](benchmark::State& state) {
            std::string in, out;
            // The copy into in is timed with the call, just as the OpenSSL side reads the whole
            // plaintext on each iteration.
            for (auto _ : state) {
              in = words;
              EncryptCompressedText(in, out);
              benchmark::DoNotOptimize(out.data());
              benchmark::ClobberMemory();
            }
          });
      Add("DecryptCompressedText", p->name, size,
          [compressed_sealed](benchmark::State& state) {
            std::string in, out;
            for (auto _ : state) {
              // Used as scratch by the opening, like the plaintext above.
              in = compressed_sealed;
              DecryptCompressedText(in, out);
              benchmark::DoNotOptimize(out.data());
              benchmark::ClobberMemory();
            }
          });
    }

    // The sealing pair: the plaintext is copied in on both sides, since
    // EncryptText uses its input as scratch.
    Add("EncryptText", "openssl", size, [bytes](benchmark::State& state) {
      std::vector<uint8_t> scratch, text;
      for (auto _ : state) {
        OpenSslSeal(bytes, scratch, text);
        benchmark::DoNotOptimize(text.data());
        benchmark::ClobberMemory();
      }
    });
    // DecryptText only reads sealed, so, unlike EncryptText, it needs no fresh copy per iteration.
    Add("DecryptText", "openssl", size, [sealed](benchmark::State& state) {
      std::vector<uint8_t> out;
      for (auto _ : state) {
        OpenSslOpen(sealed, out);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
      }
    });
    for (const internal::CodecPath* p : paths) {
      Add("EncryptText", p->name, size, [bytes](benchmark::State& state) {
        std::string in, out;
        for (auto _ : state) {
          in = bytes;
          EncryptText(in, out);
          benchmark::DoNotOptimize(out.data());
          benchmark::ClobberMemory();
        }
      });
      Add("DecryptText", p->name, size, [sealed](benchmark::State& state) {
        std::string out;
        for (auto _ : state) {
          DecryptText(sealed, out);
          benchmark::DoNotOptimize(out.data());
          benchmark::ClobberMemory();
        }
      });
    }
  }
}

}  // namespace

// In message_bench.cc.
void RegisterMessageBenchmarks();

}  // namespace tovik

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Unknown flags end the program before anything is registered or run.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Registration happens after Initialize and before RunSpecifiedBenchmarks, so any name filter
  // applies to every benchmark.
  tovik::RegisterAll();
  tovik::RegisterMessageBenchmarks();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
