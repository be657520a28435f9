// io.h -- binary standard input and output for the tovik command.
#ifndef TOVIK_TOOLS_IO_H_
#define TOVIK_TOOLS_IO_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tovik::tool {

// ReadInputChunk replaces |chunk| with the next bytes of standard input (64
// KiB at most). Returns false, with |chunk| empty, at the end of input or on
// a read error (see InputFailed).
bool ReadInputChunk(std::string& chunk);
bool InputFailed();

// WriteOutput writes |bytes| to standard output and reports whether all of
// them were written.
bool WriteOutput(std::string_view bytes);

// DropOneLineBreak removes one trailing "\n" or "\r\n" from |text|.
void DropOneLineBreak(std::string& text);

// HeldOutput is what a streaming command writes. It holds the first |hold|
// bytes back, so that a command which fails within them writes nothing, as
// it would had it read its whole input first; beyond them output goes out as
// it comes, and a failure found later can no longer take it back.
class HeldOutput {
 public:
  explicit HeldOutput(size_t hold) : hold_(hold) {}
  // Add writes or holds |bytes|; false when writing failed.
  bool Add(std::string_view bytes);
  // Release writes what is held and everything after it at once; false when
  // writing failed.
  bool Release();
  // started is true once some output went out.
  bool started() const { return released_; }
  uint64_t written() const { return written_; }

 private:
  size_t hold_;
  std::string held_;
  bool released_ = false;
  uint64_t written_ = 0;
};

// kOutputHold is how much a streaming command holds back.
inline constexpr size_t kOutputHold = size_t{4} << 20;

}  // namespace tovik::tool

#endif  // TOVIK_TOOLS_IO_H_
