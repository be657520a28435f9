// open_lines -- opens sealed texts, one per line of standard input, on a pool
// of threads and prints them in input order, one per line.
//
//   open_lines [--seal] [THREADS]
//
// --seal seals each line instead. THREADS defaults to the processor count.

#include <tovik/tovik.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
  bool seal = false;
  unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--seal") == 0)
      seal = true;
    else
      threads = static_cast<unsigned>(std::max(1, std::atoi(argv[i])));
  }

  std::vector<std::string> lines;
  for (std::string line; std::getline(std::cin, line);)
    lines.push_back(std::move(line));

  // Each worker takes the next unclaimed line; the codec needs no locking
  // and no set-up, even when the workers make its first calls together.
  std::vector<std::string> results(lines.size());
  std::atomic<size_t> next = 0;
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([&] {
      for (size_t i; (i = next++) < lines.size();)
        results[i] = seal ? tovik::Seal(lines[i]) : tovik::Open(lines[i]);
    });
  }
  for (std::thread& worker : pool) worker.join();

  for (const std::string& result : results) std::cout << result << '\n';
  return std::cout.flush() ? 0 : 1;
}
