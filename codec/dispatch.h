// dispatch.h -- chooses among the codec's implementations of its hot loops.
// Applications must not use this header; it exists for the codec itself, its
// tests and its benchmarks.
//
// Every path gives the same bytes as the portable one on every input; they
// differ only in speed. The portable path is the reference the others are
// tested against. The codec picks the fastest path that the CPU runs when it
// first needs one; tests and benchmarks may pick another by name.
#ifndef TOVIK_CODEC_DISPATCH_H_
#define TOVIK_CODEC_DISPATCH_H_

#include <tovik/blowfish.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace tovik::internal {

// CodecPath is one set of implementations.
//  - blowfish enciphers or deciphers |blocks| 8-byte blocks at |data| in
//    place, as BlowfishCryptBlocksPortable does.
//  - base64Encode writes the Base64 text of the |n| bytes at |in| to |out|,
//    which has room for 4 * ceil(n / 3) characters, and returns their count.
//  - base64Decode writes the bytes of the |m| characters at |in| to |out|,
//    which has room for 3 * ceil(m / 4) bytes, by the lenient rules of
//    Base64Decode, and returns their count.
// None of them reads or writes outside the ranges given.
struct CodecPath {
  const char* name;
  void (*blowfish)(const BlowfishContext& context, uint8_t* data, size_t blocks,
                   int32_t mode);
  size_t (*base64Encode)(const uint8_t* in, size_t n, char* out);
  size_t (*base64Decode)(const char* in, size_t m, uint8_t* out);
};

// AvailableCodecPaths lists the paths this build holds and this CPU runs,
// the portable one first and the default choice last.
std::span<const CodecPath* const> AvailableCodecPaths();

// ActiveCodecPath is the path the codec's string and buffer operations use.
const CodecPath& ActiveCodecPath();

// UseCodecPath makes the available path called |name| the active one and
// returns true, or returns false and changes nothing when there is none.
// Operations already running on other threads finish on the path they began
// with; since every path gives the same bytes, they see no difference.
bool UseCodecPath(std::string_view name);

}  // namespace tovik::internal

#endif  // TOVIK_CODEC_DISPATCH_H_
