// cold_start_probe.cc -- the codec's very first calls, made by many threads
// at once in a fresh process. Run by codec_cold_start_test, once per process.
//
// Usage: cold_start_probe SEALED_HELLO THREADS
// SEALED_HELLO is the sealed form of "hello" under the built-in key, worked
// out apart from the shared context. Half the threads seal "hello", the
// other half open SEALED_HELLO, all released together; then the main thread
// seals once more, since a context keyed twice at once stays wrong for the
// rest of the process. Prints the number of wrong results; exits 1 if any.

#include <tovik/sealing.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <latch>
#include <string>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: cold_start_probe SEALED_HELLO THREADS\n");
    return 2;
  }
  const std::string expected_sealed = argv[1];
  const std::string expected_opened("hello\0\0\0", 8);
  const int threads = std::atoi(argv[2]);
  std::atomic<int> wrong = 0;
  std::latch start(threads);
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      start.arrive_and_wait();
      std::string out;
      if (t % 2 == 0) {
        std::string in = "hello";
        tovik::EncryptText(in, out);
        if (out != expected_sealed) ++wrong;
      } else {
        tovik::DecryptText(expected_sealed, out);
        if (out != expected_opened) ++wrong;
      }
    });
  }
  for (std::thread& thread : pool) thread.join();
  std::string in = "hello", out;
  tovik::EncryptText(in, out);
  if (out != expected_sealed) ++wrong;
  std::printf("%d\n", wrong.load());
  return wrong == 0 ? 0 : 1;
}
