// codec_parts.cc -- where the time of a seal goes in a WebAssembly build, run
// in Node by bench/web/codec-parts: for each codec path of the build, the
// cipher alone, Base64 alone, EncryptText, the codec bridge's seal, the
// module's reply to "encrypt|", and the same reply through the element's
// bridge and host as the worker asks for it (the message in its byte form
// in, the reply taken out), each in MB/s of input (CPU time, the median and
// the best of the rounds).

#include <emscripten.h>
#include <tovik/blowfish.h>
#include <tovik/sealing.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "codec/blowfish_internal.h"
#include "codec/dispatch.h"
#include "host/value_wire.h"
#include "module/protocol.h"
#include "web/bridge/bridge.h"
#include "web/bridge/codec_bridge.h"

namespace {

EM_JS(double, CpuSeconds, (), {
  const u = process.cpuUsage();
  return (u.user + u.system) / 1e6;
});

struct Rate {
  double median, best;
};

template <typename Work>
Rate Measure(size_t bytes, int rounds, Work work) {
  std::vector<double> rates;
  for (int r = 0; r < rounds; ++r) {
    const double start = CpuSeconds();
    size_t n = 0;
    double seconds;
    do {
      work();
      ++n;
      seconds = CpuSeconds() - start;
    } while (seconds < 0.1);
    rates.push_back(n * bytes / seconds / 1e6);
  }
  std::sort(rates.begin(), rates.end());
  return {rates[rates.size() / 2], rates.back()};
}

// The benchmark page's printable text (bench/web/bench.mjs).
std::string AsciiText(size_t n, uint32_t seed) {
  std::string s(n, ' ');
  uint64_t x = seed;
  for (char& c : s) {
    x = (x * 1103515245 + 12345) % (uint64_t{1} << 31);
    c = static_cast<char>(32 + x % 95);
  }
  return s;
}

// ByteForm is |text| as the worker hands a page's string to the bridge.
std::string ByteForm(const std::string& text) {
  std::string out(1, static_cast<char>(tovik::host::WireTag::kString));
  const auto n = static_cast<uint32_t>(text.size());
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(n >> (8 * i)));
  return out + text;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tovik;
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
  std::printf("MB/s of input in CPU time, median (best) of %d rounds\n",
              rounds);
  std::printf("%-8s %-9s %-15s %-15s %-15s %-15s %-15s %-15s\n", "size", "path",
              "cipher", "base64", "EncryptText", "codec_seal", "encrypt|",
              "bridge");
  const int instance = tovik_web_create();
  if (instance == 0) {
    std::fprintf(stderr, "the module made no instance\n");
    return 1;
  }
  for (size_t size : {size_t{4096}, size_t{1} << 20}) {
    const std::string text = AsciiText(size, 9);
    const std::string request = "encrypt|" + text;
    const std::string posted = ByteForm(request);
    // The bridge must give the module's own reply, or its rate means nothing.
    if (tovik_web_post(instance,
                       reinterpret_cast<const uint8_t*>(posted.data()),
                       posted.size()) != TOVIK_WEB_POSTED ||
        tovik_web_take_reply(instance) != TOVIK_WEB_REPLY_STRING ||
        std::string(tovik_web_reply_data(), tovik_web_reply_size()) !=
            ReplyToRequest(request)) {
      std::fprintf(stderr, "the bridge did not give the module's reply\n");
      return 1;
    }
    std::vector<uint8_t> blocks(text.begin(), text.end());
    std::vector<char> base64(size / 3 * 4 + 4);
    // Keys the shared context.
    int32_t length = static_cast<int32_t>(size);
    BlowfishCryptBuffer(blocks.data(), &length, kBlowfishEncipher);
    for (const internal::CodecPath* path : internal::AvailableCodecPaths()) {
      internal::UseCodecPath(path->name);
      const Rate rates[] = {
          Measure(size, rounds,
                  [&] {
                    path->blowfish(internal::SharedBlowfishContext,
                                   blocks.data(), size / 8, kBlowfishEncipher);
                  }),
          Measure(
              size, rounds,
              [&] { path->base64Encode(blocks.data(), size, base64.data()); }),
          Measure(size, rounds,
                  [&] {
                    std::string in = text, out;
                    EncryptText(in, out);
                  }),
          Measure(size, rounds,
                  [&] {
                    tovik_codec_seal(
                        nullptr, reinterpret_cast<const uint8_t*>(text.data()),
                        size);
                  }),
          Measure(size, rounds, [&] { ReplyToRequest(request); }),
          Measure(size, rounds,
                  [&] {
                    tovik_web_post(
                        instance,
                        reinterpret_cast<const uint8_t*>(posted.data()),
                        posted.size());
                    while (tovik_web_take_reply(instance) ==
                           TOVIK_WEB_REPLY_STRING) {
                    }
                  }),
      };
      std::printf("%-8s %-9s", size >= (1 << 20) ? "1 MiB" : "4 KiB",
                  path->name);
      for (const Rate& r : rates)
        std::printf(" %6.0f (%6.0f)", r.median, r.best);
      std::printf("\n");
    }
  }
}
