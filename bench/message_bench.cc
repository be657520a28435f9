// message_bench.cc -- the whole message path: the host posts a request to a
// running module and collects its reply. Beside each, the module's answer to
// the same request without the host, and the codec work alone, so that the
// differences are the host's and the module's own costs.
//
// Names are Message/<command>/<argument bytes>, MessageModule/... and
// MessageCodec/....

#include <benchmark/benchmark.h>

#include <string>

#include <tovik/sealing.h>
#include "host/host.h"
#include "host/static_module.h"
#include "module/protocol.h"
#include "pepper/c/pp_types.h"

namespace tovik {
namespace {

// Printable, so that the host delivers it as a string.
std::string Argument(size_t n) {
  std::string text(n, '\0');
  for (size_t i = 0; i < n; ++i) text[i] = static_cast<char>('a' + i % 26);
  return text;
}

void RoundTrip(benchmark::State& state, const std::string& request) {
  host::Host host(host::StaticModuleEntryPoints());
  if (host.Start() != PP_OK) return state.SkipWithError("module did not start");
  const PP_Instance element = host.CreateInstance();
  const host::Value message = host::Value::String(request);
  host.Post(element, message);
  if (host.TakeReplies(element).size() != 1)
    return state.SkipWithError("not exactly one reply");
  for (auto _ : state) {
    host.Post(element, message);
    auto replies = host.TakeReplies(element);
    benchmark::DoNotOptimize(replies.data());
  }
}

void Module(benchmark::State& state, const std::string& request) {
  for (auto _ : state) {
    // The module reads the request where the host holds it, uncopied.
    std::string reply = ReplyToRequest(request);
    benchmark::DoNotOptimize(reply.data());
  }
}

void Codec(benchmark::State& state, const std::string& argument) {
  std::string in, sealed;
  for (auto _ : state) {
    in = argument;
    EncryptText(in, sealed);
    benchmark::DoNotOptimize(sealed.data());
  }
}

}  // namespace

void RegisterMessageBenchmarks() {
  benchmark::RegisterBenchmark("Message/getip/0", RoundTrip, "getip");
  benchmark::RegisterBenchmark("MessageModule/getip/0", Module, "getip");
  for (size_t n : {64, 64 * 1024}) {
    const std::string size = std::to_string(n);
    benchmark::RegisterBenchmark(("Message/encrypt/" + size).c_str(), RoundTrip,
                                 "encrypt|" + Argument(n));
    benchmark::RegisterBenchmark(("MessageModule/encrypt/" + size).c_str(),
                                 Module, "encrypt|" + Argument(n));
    benchmark::RegisterBenchmark(("MessageCodec/encrypt/" + size).c_str(),
                                 Codec, Argument(n));
  }
}

}  // namespace tovik
