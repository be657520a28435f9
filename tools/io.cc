// io.cc -- binary standard input and output for the tovik command.

#include "tools/io.h"

#include <cstdio>

namespace tovik::tool {

std::string ReadAllInput() {
  std::string data;
  char chunk[1 << 16];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, stdin)) > 0)
    data.append(chunk, got);
  return data;
}

bool WriteOutput(std::string_view bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() &&
         std::fflush(stdout) == 0;
}

void DropOneLineBreak(std::string& text) {
  if (!text.empty() && text.back() == '\n') {
    text.pop_back();
    if (!text.empty() && text.back() == '\r') text.pop_back();
  }
}

}  // namespace tovik::tool
