// The shared context keyed by many threads at once: fresh processes of
// cold_start_probe, each making its first sealings and openings on 16 threads
// released together.

#include <gtest/gtest.h>
#include <tovik/base64.h>
#include <tovik/blowfish.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/command_runner.h"
#include "tests/support/hex.h"

namespace tovik {
namespace {

// SealedHello seals "hello" under a context of its own keyed with the build's
// key, so the expectation owes nothing to the shared context.
std::string SealedHello() {
  const std::string key = test::FromHex(TOVIK_TEST_CIPHER_KEY);
  BlowfishContext context;
  BlowfishSetKey(context, reinterpret_cast<const uint8_t*>(key.data()), 8);
  uint32_t l = uint32_t{'h'} << 24 | uint32_t{'e'} << 16 | uint32_t{'l'} << 8 |
               uint32_t{'l'};
  uint32_t r = uint32_t{'o'} << 24;
  BlowfishEncryptBlock(context, l, r);
  std::string block;
  for (uint32_t half : {l, r})
    for (int shift = 24; shift >= 0; shift -= 8)
      block.push_back(static_cast<char>(half >> shift));
  std::string sealed;
  Base64Encode(block, sealed);
  return sealed;
}

// Runs: TOVIK_COLD_START_RUNS when set (for measuring), else the default,
// enough that the unguarded keying failed in every trial of it.
int Runs() {
  const char* runs = std::getenv("TOVIK_COLD_START_RUNS");
  return runs != nullptr ? std::atoi(runs) : TOVIK_COLD_START_DEFAULT_RUNS;
}

TEST(CodecColdStart, FirstCallsOnManyThreadsAllRight) {
  std::string command;
  for (const std::string& word : test::CommandLine({SealedHello(), "16"}))
    command += word + " ";
  const int runs = Runs();
  int failed_runs = 0;
  for (int run = 0; run < runs; ++run) {
    FILE* probe = popen(command.c_str(), "r");
    ASSERT_NE(probe, nullptr);
    char line[32] = {};
    const bool read = std::fgets(line, sizeof line, probe) != nullptr;
    const int status = pclose(probe);
    // A probe stopped by a sanitizer prints no count; that run failed too.
    if ((status != 0 || !read) && ++failed_runs <= 3)
      ADD_FAILURE() << "run " << run << " failed (status " << status
                    << "), wrong results: " << (read ? line : "none\n");
  }
  std::printf("cold start: %d of %d fresh processes gave wrong results\n",
              failed_runs, runs);
  EXPECT_EQ(failed_runs, 0);
}

}  // namespace
}  // namespace tovik
