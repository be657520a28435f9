// dispatch.cc -- the table of codec paths and the run-time choice among them.

#include "codec/dispatch.h"

#include <atomic>
#include <vector>

#include "codec/paths.h"

namespace tovik::internal {
namespace {

constexpr CodecPath kPortable = {"portable", BlowfishCryptBlocksPortable,
                                 Base64EncodePortable, Base64DecodePortable};
constexpr CodecPath kWide = {"wide", BlowfishCryptBlocksWide, Base64EncodeWide,
                             Base64DecodeWide};
#if defined(TOVIK_CODEC_X86_SIMD) && (defined(__x86_64__) || defined(__i386__))
constexpr CodecPath kAvx2 = {"avx2", BlowfishCryptBlocksAvx2, Base64EncodeAvx2,
                             Base64DecodeAvx2};
constexpr CodecPath kAvx512 = {"avx512", BlowfishCryptBlocksAvx512,
                               Base64EncodeAvx2, Base64DecodeAvx2};
constexpr CodecPath kAvx512Vbmi = {"avx512vbmi", BlowfishCryptBlocksAvx512Vbmi,
                                   Base64EncodeAvx2, Base64DecodeAvx2};
#endif
#if defined(TOVIK_CODEC_WASM_SIMD) && defined(__wasm_simd128__)
constexpr CodecPath kSimd128 = {"simd128", BlowfishCryptBlocksSimd128,
                                Base64EncodeSimd128, Base64DecodeSimd128};
#endif

std::vector<const CodecPath*> FindPaths() {
#if defined(TOVIK_CODEC_WASM_SIMD) && defined(__wasm_simd128__)
  // A module built with SIMD128 does not load where it is missing. The list
  // is made in one step, as in the scalar build: both WebAssembly builds
  // then need the same exception glue from their loader, which they share.
  return {&kPortable, &kWide, &kSimd128};
#else
  std::vector<const CodecPath*> paths = {&kPortable, &kWide};
#if defined(TOVIK_CODEC_X86_SIMD) && (defined(__x86_64__) || defined(__i386__))
  // The compiler's CPU probe also checks that the system saves the wide
  // registers, so a listed path is one that can run here.
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) {
    paths.push_back(&kAvx2);
    if (__builtin_cpu_supports("avx512f") &&
        __builtin_cpu_supports("avx512bw")) {
      paths.push_back(&kAvx512);
      if (__builtin_cpu_supports("avx512vbmi")) paths.push_back(&kAvx512Vbmi);
    }
  }
#endif
  return paths;
#endif
}

const std::vector<const CodecPath*>& Paths() {
  static const std::vector<const CodecPath*> paths = FindPaths();
  return paths;
}

// The guarded statics make the first choice once, whichever threads ask at
// the same time; after that each operation reads the pointer once, so a
// switch (UseCodecPath) takes effect between operations, never inside one.
std::atomic<const CodecPath*>& Active() {
  static std::atomic<const CodecPath*> active = Paths().back();
  return active;
}

}  // namespace

std::span<const CodecPath* const> AvailableCodecPaths() { return Paths(); }

const CodecPath& ActiveCodecPath() {
  return *Active().load(std::memory_order_acquire);
}

bool UseCodecPath(std::string_view name) {
  for (const CodecPath* path : Paths()) {
    if (name == path->name) {
      Active().store(path, std::memory_order_release);
      return true;
    }
  }
  return false;
}

}  // namespace tovik::internal
