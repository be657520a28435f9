// Every codec operation on many threads at once, after warm-up: each result
// must equal the one the same call gives on a single thread, while another
// thread keeps switching the codec's fast path.

#include <gtest/gtest.h>
#include <tovik/compression.h>
#include <tovik/field_scanner.h>
#include <tovik/sealing.h>
#include <tovik/status.h>
#include <tovik/tovik.h>

#include <atomic>
#include <functional>
#include <latch>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "codec/dispatch.h"

namespace tovik {
namespace {

// Each operation maps one input to one printable result; a failed status is
// part of the result.
using Operation = std::function<std::string(const std::string&)>;

std::string WithStatus(int status, const std::string& out) {
  return std::to_string(status) + ":" + out;
}

std::string Optional(const std::optional<std::string>& value) {
  return value ? "some:" + *value : "none";
}

// One key that every thread shares, made before the threads start.
const Key& SharedKey() {
  static const Key key("a key shared by every thread");
  return key;
}

const std::vector<std::pair<const char*, Operation>>& Operations() {
  static const std::vector<std::pair<const char*, Operation>> kOperations = {
      {"EncryptText",
       [](const std::string& in) {
         std::string scratch = in, out = "junk";
         return WithStatus(EncryptText(scratch, out), out);
       }},
      {"DecryptText",
       [](const std::string& in) {
         std::string out = "junk";
         return WithStatus(DecryptText(in, out), out);
       }},
      {"EncryptCompressedText",
       [](const std::string& in) {
         std::string scratch = in, out = "junk";
         return WithStatus(EncryptCompressedText(scratch, out), out);
       }},
      {"DecryptCompressedText",
       [](const std::string& in) {
         std::string scratch = in, out = "junk";
         return WithStatus(DecryptCompressedText(scratch, out), out);
       }},
      {"CompressString",
       [](const std::string& in) {
         std::string out = "junk";
         return WithStatus(CompressString(in, out, 6), out);
       }},
      {"DecompressString",
       [](const std::string& in) {
         std::string out = "junk";
         return WithStatus(DecompressString(in, out), out);
       }},
      {"DecompressSlice",
       [](const std::string& in) {
         std::string out = "junk";
         return WithStatus(DecompressSlice(in, out, 3, 0), out);
       }},
      {"ScanDelimitedField",
       [](const std::string& in) {
         std::string fields;
         const char* cursor = in.data();
         int32_t remaining = static_cast<int32_t>(in.size());
         const char* field;
         int32_t n;
         while ((n = ScanDelimitedField(&field, "<f>", "</f>", &cursor,
                                        &remaining)) >= 0 &&
                field != nullptr)
           fields.append(field, static_cast<size_t>(n)).push_back('|');
         return fields;
       }},
      {"Seal", [](const std::string& in) { return Seal(in); }},
      {"Open", [](const std::string& in) { return Open(in); }},
      {"SealCompressed",
       [](const std::string& in) { return Optional(SealCompressed(in)); }},
      {"OpenCompressed",
       [](const std::string& in) { return Optional(OpenCompressed(in)); }},
      {"Inflate", [](const std::string& in) { return Optional(Inflate(in)); }},
      {"Seal under a Key",
       [](const std::string& in) { return Seal(in, SharedKey()); }},
      {"Open under a Key",
       [](const std::string& in) { return Open(in, SharedKey()); }},
      {"SealCompressed under a Key",
       [](const std::string& in) {
         return Optional(SealCompressed(in, SharedKey()));
       }},
      {"OpenCompressed under a Key",
       [](const std::string& in) {
         // A key made on this thread, for this call only.
         return Optional(OpenCompressed(in, Key("a key of one call")));
       }},
  };
  return kOperations;
}

// Inputs that take every operation down its main paths: sealed and
// compressed forms, fields, long texts that reach the vector paths, and
// plain random bytes that fail to inflate.
std::vector<std::string> Inputs() {
  std::mt19937 rng(12);
  std::string random(3000, '\0');
  for (char& c : random) c = static_cast<char>(rng());
  std::string fields;
  for (int i = 0; i < 200; ++i)
    fields += "<f>" + std::to_string(i * i) + "</f> and ";
  std::vector<std::string> inputs = {"", "hello", random, fields};
  for (const std::string& text : std::vector<std::string>(inputs)) {
    std::string scratch = text, sealed, compressed;
    EncryptText(scratch, sealed);
    inputs.push_back(sealed);
    scratch = text;
    if (EncryptCompressedText(scratch, sealed) == kStatusOk)
      inputs.push_back(sealed);
    inputs.push_back(Seal(text, SharedKey()));
    if (auto keyed = SealCompressed(text, Key("a key of one call")))
      inputs.push_back(*keyed);
    if (CompressString(text, compressed, 9) == kStatusOk) {
      inputs.push_back(compressed);
      inputs.push_back("abc" + compressed);
    }
  }
  return inputs;
}

TEST(CodecThreads, MixedOperationsGiveTheSingleThreadedResults) {
  const std::vector<std::string> inputs = Inputs();
  const auto& operations = Operations();
  // expected[o][i]: operation o on input i, on this thread alone.
  std::vector<std::vector<std::string>> expected;
  for (const auto& [name, operation] : operations) {
    expected.emplace_back();
    for (const std::string& input : inputs)
      expected.back().push_back(operation(input));
  }

  constexpr int kThreads = 8;
  constexpr int kRounds = 20;
  std::atomic<int> wrong = 0;
  std::atomic<bool> done = false;
  std::latch start(kThreads + 1);
  std::vector<std::thread> pool;
  for (int t = 0; t < kThreads; ++t) {
    pool.emplace_back([&, t] {
      start.arrive_and_wait();
      // Each thread walks the same calls in an order of its own, so that
      // different operations overlap.
      std::mt19937 rng(t);
      for (int round = 0; round < kRounds; ++round) {
        const size_t o0 = rng() % operations.size(), i0 = rng() % inputs.size();
        for (size_t o = 0; o < operations.size(); ++o) {
          const size_t op = (o0 + o) % operations.size();
          for (size_t i = 0; i < inputs.size(); ++i) {
            const size_t in = (i0 + i) % inputs.size();
            if (operations[op].second(inputs[in]) != expected[op][in] &&
                wrong++ < 3)
              ADD_FAILURE() << operations[op].first << " on input " << in;
          }
        }
      }
    });
  }
  // The fast path changes under the running operations; every path gives
  // the same bytes, so no result may change.
  std::thread switcher([&] {
    start.arrive_and_wait();
    const auto paths = internal::AvailableCodecPaths();
    for (size_t k = 0; !done.load(); ++k) {
      internal::UseCodecPath(paths[k % paths.size()]->name);
      std::this_thread::yield();
    }
  });
  for (std::thread& thread : pool) thread.join();
  done = true;
  switcher.join();
  internal::UseCodecPath(internal::AvailableCodecPaths().back()->name);
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace tovik
