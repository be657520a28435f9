// fuzz_check.h -- the assertion the fuzz targets state their properties with.
#ifndef TOVIK_FUZZ_FUZZ_CHECK_H_
#define TOVIK_FUZZ_FUZZ_CHECK_H_

#include <cstdio>
#include <cstdlib>

// TOVIK_FUZZ_CHECK aborts with the failed condition when |condition| is
// false, so libFuzzer keeps the input as a crash and a replay fails. It is on
// in every build type: a fuzz target is worthless without its checks.
#define TOVIK_FUZZ_CHECK(condition)                                         \
  do {                                                                      \
    if (!(condition)) {                                                     \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, \
                   #condition);                                             \
      std::abort();                                                         \
    }                                                                       \
  } while (0)

#endif  // TOVIK_FUZZ_FUZZ_CHECK_H_
