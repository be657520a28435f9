// io.cc -- binary standard input and output for the tovik command.

#include "tools/io.h"

#include <cstdio>

namespace tovik::tool {
namespace {

constexpr size_t kChunkSize = size_t{1} << 16;

// Put writes |bytes|; an empty view may hold no pointer, which fwrite must
// not be given.
bool Put(std::string_view bytes) {
  return bytes.empty() ||
         std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
}

}  // namespace

bool ReadInputChunk(std::string& chunk) {
  chunk.resize(kChunkSize);
  chunk.resize(std::fread(chunk.data(), 1, kChunkSize, stdin));
  return !chunk.empty();
}

bool InputFailed() { return std::ferror(stdin) != 0; }

bool WriteOutput(std::string_view bytes) {
  return Put(bytes) && std::fflush(stdout) == 0;
}

void DropOneLineBreak(std::string& text) {
  if (!text.empty() && text.back() == '\n') {
    text.pop_back();
    if (!text.empty() && text.back() == '\r') text.pop_back();
  }
}

bool HeldOutput::Add(std::string_view bytes) {
  if (!released_) {
    held_.append(bytes);
    return held_.size() <= hold_ || Release();
  }
  written_ += bytes.size();
  return Put(bytes);
}

bool HeldOutput::Release() {
  released_ = true;
  std::string held;
  held.swap(held_);
  written_ += held.size();
  return Put(held) && std::fflush(stdout) == 0;
}

}  // namespace tovik::tool
