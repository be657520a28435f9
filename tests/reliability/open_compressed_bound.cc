// open_compressed_bound.cc -- opens the compressed sealed text on standard
// input with OpenCompressed under the limit given, for the memory stage, which
// reads this program's peak memory: a text that would open past the limit
// must be refused having cost about the limit, not its full size.
//
// Usage: open_compressed_bound MAX_OUTPUT < SEALED
// Prints "opened N" or "refused" and exits 0; 2 on a usage or read error.

#include <tovik/tovik.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
  char* end = nullptr;
  const unsigned long long limit =
      argc == 2 ? std::strtoull(argv[1], &end, 10) : 0;
  if (argc != 2 || end == argv[1] || *end != '\0') {
    std::fprintf(stderr, "usage: open_compressed_bound MAX_OUTPUT < SEALED\n");
    return 2;
  }
  std::string sealed{std::istreambuf_iterator<char>(std::cin), {}};
  if (std::cin.bad()) {
    std::fprintf(stderr, "open_compressed_bound: cannot read standard input\n");
    return 2;
  }
  const auto opened =
      tovik::OpenCompressed(sealed, tovik::Key::Builtin(), limit);
  if (opened)
    std::printf("opened %zu\n", opened->size());
  else
    std::printf("refused\n");
  return 0;
}
