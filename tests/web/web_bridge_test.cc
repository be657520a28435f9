// web_bridge_test.cc -- the worker's C surface, run natively: messages in and
// replies out per instance.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "tests/support/wire_bytes.h"
#include "web/bridge/bridge.h"

// While armed, every allocation of at least g_fail_from bytes throws
// std::bad_alloc, as it does in a module whose memory has run out.
static std::atomic<size_t> g_fail_from{0};

void* operator new(size_t n) {
  const size_t limit = g_fail_from.load();
  if (limit != 0 && n >= limit) throw std::bad_alloc();
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// Not inlined: inlined where a block from operator new is released, free()
// would look to the compiler like the wrong way to release it.
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, size_t) noexcept {
  std::free(p);
}

namespace tovik::web {
namespace {

using host::WireTag;
using test::Tag;
using test::U32;
using test::WireString;

struct Reply {
  int kind;  // 1 string, 0 null
  std::string bytes;
  bool operator==(const Reply&) const = default;
};

// Post sends one encoded value and returns what the instance answered.
std::vector<Reply> Post(int id, const std::string& encoded) {
  EXPECT_EQ(tovik_web_post(id, reinterpret_cast<const uint8_t*>(encoded.data()),
                           encoded.size()),
            1);
  std::vector<Reply> replies;
  for (int kind; (kind = tovik_web_take_reply(id)) >= 0;)
    replies.push_back(
        {kind, std::string(tovik_web_reply_data(), tovik_web_reply_size())});
  return replies;
}

std::string OpenedBy(int id, const std::string& text) {
  auto sealed = Post(id, WireString("encrypt|" + text));
  EXPECT_EQ(sealed.size(), 1u);
  const std::string payload =
      sealed.at(0).bytes.substr(sizeof "encrypted|" - 1);
  auto opened = Post(id, WireString("decrypt|" + payload));
  EXPECT_EQ(opened.size(), 1u);
  return opened.at(0).bytes;
}

TEST(WebBridgeTest, AnswersStringsAndNothingElse) {
  const int id = tovik_web_create();
  ASSERT_GT(id, 0);
  EXPECT_EQ(Post(id, WireString("getip")),
            (std::vector<Reply>{{1, "locip|127.0.0.1"}}));
  EXPECT_EQ(Post(id, WireString("what|ever")),
            (std::vector<Reply>{{1, "unknown cmd"}}));
  for (const std::string& other :
       {Tag(WireTag::kNull), Tag(WireTag::kUndefined), Tag(WireTag::kTrue),
        Tag(WireTag::kInt32) + U32(5), Tag(WireTag::kArray),
        Tag(WireTag::kDictionary),
        Tag(WireTag::kArrayBuffer) + U32(5) + "getip"}) {
    EXPECT_TRUE(Post(id, other).empty());
  }
  // Zero bytes and non-ASCII text come back whole through the byte form.
  const std::string text("z\0\xF0\x9F\x98\x80 end", 9);
  EXPECT_EQ(OpenedBy(id, text), "decrypted|" + text);
  tovik_web_destroy(id);
}

TEST(WebBridgeTest, KeepsInstancesApartAndForgetsDestroyedOnes) {
  const int a = tovik_web_create(), b = tovik_web_create();
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  ASSERT_NE(a, b);
  const std::string getip = WireString("getip"), nope = WireString("nope");
  ASSERT_EQ(tovik_web_post(a, reinterpret_cast<const uint8_t*>(getip.data()),
                           getip.size()),
            1);
  ASSERT_EQ(tovik_web_post(b, reinterpret_cast<const uint8_t*>(nope.data()),
                           nope.size()),
            1);
  ASSERT_EQ(tovik_web_take_reply(b), 1);
  EXPECT_EQ(std::string(tovik_web_reply_data(), tovik_web_reply_size()),
            "unknown cmd");
  EXPECT_EQ(tovik_web_take_reply(b), -1);
  ASSERT_EQ(tovik_web_take_reply(a), 1);
  EXPECT_EQ(std::string(tovik_web_reply_data(), tovik_web_reply_size()),
            "locip|127.0.0.1");

  tovik_web_destroy(a);
  EXPECT_EQ(tovik_web_post(a, reinterpret_cast<const uint8_t*>(getip.data()),
                           getip.size()),
            0);
  EXPECT_EQ(tovik_web_take_reply(a), -1);
  const std::string cut = getip.substr(0, 3);
  EXPECT_EQ(tovik_web_post(b, reinterpret_cast<const uint8_t*>(cut.data()),
                           cut.size()),
            0);
  EXPECT_EQ(tovik_web_take_reply(b), -1);
  tovik_web_destroy(b);
}

// Memory that runs out anywhere on a message's road never throws out of the
// post: the message gets no reply, and the instances go on serving.
TEST(WebBridgeTest, SurvivesMemoryRunningOut) {
  const std::string big = WireString("encrypt|" + std::string(2 << 20, 'a'));
  const struct {
    const char* name;
    size_t fail_from;
    int result;
  } kCases[] = {
      {"copying the page's bytes", 1 << 20, TOVIK_WEB_OUT_OF_MEMORY},
      // The bytes get through and sealing them needs a third more; the
      // module drops a message it cannot handle.
      {"inside the module", big.size() + (256 << 10), TOVIK_WEB_POSTED},
  };
  const int other = tovik_web_create();
  ASSERT_GT(other, 0);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const int id = tovik_web_create();
    ASSERT_GT(id, 0);
    g_fail_from = c.fail_from;
    const int result = tovik_web_post(
        id, reinterpret_cast<const uint8_t*>(big.data()), big.size());
    g_fail_from = 0;
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(tovik_web_take_reply(id), -1);
    EXPECT_EQ(Post(id, WireString("getip")),
              (std::vector<Reply>{{1, "locip|127.0.0.1"}}));
    EXPECT_EQ(Post(other, WireString("getip")),
              (std::vector<Reply>{{1, "locip|127.0.0.1"}}));
    tovik_web_destroy(id);
  }
  tovik_web_destroy(other);
}

}  // namespace
}  // namespace tovik::web
