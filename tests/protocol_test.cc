// The message protocol without a host: framing of requests, the command
// words, and what each command replies.

#include "module/protocol.h"

#include <gtest/gtest.h>

#include <string>

#include <tovik/sealing.h>
#include "tests/hex.h"

namespace tovik {
namespace {

using namespace std::string_literals;

std::string Sealed(std::string text) {
  std::string out;
  EncryptText(text, out);
  return out;
}

std::string Opened(const std::string& sealed) {
  std::string out;
  DecryptText(sealed, out);
  return out;
}

TEST(Protocol, RequestToReply) {
  struct Case {
    std::string request, reply;
  };
  const Case cases[] = {
      {"getip", "locip|127.0.0.1"},
      {"getip|", "locip|127.0.0.1"},
      {"getip|anything|at all", "locip|127.0.0.1"},
      // The command is compared whole, byte for byte.
      {"GETIP", "unknown cmd"},
      {"Encrypt|x", "unknown cmd"},
      {" getip", "unknown cmd"},
      {"getip ", "unknown cmd"},
      {"getip |x", "unknown cmd"},
      {"getipx|x", "unknown cmd"},
      {"get", "unknown cmd"},
      {"hello|world", "unknown cmd"},
      {"|", "unknown cmd"},
      {"|getip", "unknown cmd"},
      {"", "unknown cmd"},
      {"getip\0|x"s, "unknown cmd"},
      {"encrypt\0|x"s, "unknown cmd"},
      // The empty argument seals and opens to nothing.
      {"encrypt|", "encrypted|"},
      {"decrypt|", "decrypted|"},
      // Only the first bar splits; later ones belong to the argument.
      {"encrypt|a|b|", "encrypted|" + Sealed("a|b|")},
      {"encrypt||", "encrypted|" + Sealed("|")},
      // Without a bar the argument is the command word itself.
      {"encrypt", "encrypted|" + Sealed("encrypt")},
      {"encrypt|hello", "encrypted|" + Sealed("hello")},
      {"encrypt|h\xc3\xa9llo \xe2\x82\xac",
       "encrypted|" + Sealed("h\xc3\xa9llo \xe2\x82\xac")},
      {"encrypt|a\0b"s, "encrypted|" + Sealed("a\0b"s)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("request " + testing::ToHex(c.request));
    EXPECT_EQ(ReplyToRequest(c.request), c.reply);
  }
}

TEST(Protocol, DecryptWithoutBarOpensTheWordItself) {
  std::string expected = Opened("decrypt");
  TrimZeroFill(expected);
  EXPECT_EQ(ReplyToRequest("decrypt"), "decrypted|" + expected);
}

// Sealing then opening gives the text back at every length around the block
// size: the zero fill of the last block never reaches the reply.
TEST(Protocol, OpensWhatItSealedAtEveryLength) {
  const std::string alphabet = "abcdefghijklmnopqrstuvwxyz0123456789|";
  for (size_t n = 0; n <= alphabet.size(); ++n) {
    const std::string text = alphabet.substr(0, n);
    SCOPED_TRACE(text);
    const std::string sealed = ReplyToRequest("encrypt|" + text);
    ASSERT_EQ(sealed.rfind("encrypted|", 0), 0u);
    EXPECT_EQ(ReplyToRequest("decrypt|" + sealed.substr(10)),
              "decrypted|" + text);
  }
}

// A zero byte inside a text is data: it comes back with everything after it.
// Zero bytes at the very end cannot be told from the last block's zero fill,
// which never takes the block's first byte.
TEST(Protocol, ZeroBytesSurviveOpeningExceptAtTheEnd) {
  struct Case {
    std::string text, opened;
  };
  const Case cases[] = {
      {"\0"s, "\0"s},
      {"a\0b"s, "a\0b"s},
      {"\0abc"s, "\0abc"s},
      {"12345678\0"s, "12345678\0"s},
      {"1234567\0"s, "1234567"},
      {"abc\0\0def\0ghi"s, "abc\0\0def\0ghi"s},
      {"ab\0"s, "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::ToHex(c.text));
    const std::string sealed = ReplyToRequest("encrypt|" + c.text).substr(10);
    EXPECT_EQ(ReplyToRequest("decrypt|" + sealed), "decrypted|" + c.opened);
  }
}

// Foreign input opens to whatever the codec makes of it, fill trimmed.
TEST(Protocol, DecryptRepliesWithWhateverTheCodecOpens) {
  for (const std::string arg : {"abcd", "!!!!", "QUJD", "a=b=", "A"}) {
    SCOPED_TRACE(arg);
    std::string expected = Opened(arg);
    TrimZeroFill(expected);
    EXPECT_EQ(ReplyToRequest("decrypt|" + arg), "decrypted|" + expected);
  }
}

}  // namespace
}  // namespace tovik
