// Running out of memory while a message is handled: no exception may leave
// the module; that message gets no reply and the module goes on serving.
// This program replaces the global allocator, so it runs apart.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <limits>
#include <new>
#include <string>

#include "host/host.h"
#include "host/static_module.h"

namespace {

// Allocations larger than this fail while a test arms it.
size_t g_fail_above = std::numeric_limits<size_t>::max();

}  // namespace

void* operator new(size_t size) {
  if (size > g_fail_above) throw std::bad_alloc();
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace tovik::host {
namespace {

TEST(ModuleOutOfMemory, FailedMessageGetsNoReplyAndTheNextIsServed) {
  constexpr size_t kText = 3 << 20;
  // The host's and the module's copies of the 3 MiB request fit; the 4 MiB
  // sealed text does not.
  const Value big = Value::String("encrypt|" + std::string(kText, 'a'));
  Host host(StaticModuleEntryPoints());
  ASSERT_EQ(host.Start(), PP_OK);
  const PP_Instance element = host.CreateInstance();
  ASSERT_NE(element, 0);

  g_fail_above = kText + kText / 6;
  host.Post(element, big);
  host.Post(element, Value::String("getip"));
  g_fail_above = std::numeric_limits<size_t>::max();

  const std::vector<Value> replies = host.TakeReplies(element);
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0], Value::String("locip|127.0.0.1"));
  EXPECT_EQ(host.live_var_refs(), 0);

  // With memory back, the same request is answered.
  host.Post(element, big);
  const std::vector<Value> sealed = host.TakeReplies(element);
  ASSERT_EQ(sealed.size(), 1u);
  EXPECT_EQ(sealed[0].bytes.size(), 10 + kText / 3 * 4);
}

}  // namespace
}  // namespace tovik::host
