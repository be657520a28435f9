// The message protocol without a host: framing of requests, the command
// words, and what each command replies.

#include "module/protocol.h"

#include <gtest/gtest.h>
#include <tovik/sealing.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "host/host.h"
#include "tests/support/hex.h"

namespace tovik {
namespace {

using namespace std::string_literals;

std::string Opened(const std::string& sealed) {
  std::string out;
  DecryptText(sealed, out);
  return out;
}

// Every request -> reply pair of the shared corpus (tests/protocol/), which
// `tovik host --json` and the web element replay too. A reply recorded as
// null is one the host refuses as a string.
TEST(Protocol, CorpusRequestToReply) {
#ifndef TOVIK_PROTOCOL_CORPUS
  GTEST_SKIP() << "the corpus replies were recorded with another cipher key";
#else
  std::ifstream corpus(TOVIK_PROTOCOL_CORPUS);
  ASSERT_TRUE(corpus) << "cannot read " << TOVIK_PROTOCOL_CORPUS;
  int pairs = 0;
  std::string line;
  for (int number = 1; std::getline(corpus, line); ++number) {
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;  // a value that gets no reply
    SCOPED_TRACE("corpus line " + std::to_string(number));
    const auto request = nlohmann::json::parse(line.substr(0, tab));
    const auto expected = nlohmann::json::parse(line.substr(tab + 1));
    ASSERT_TRUE(request.is_string());
    const std::string reply = ReplyToRequest(request.get<std::string>());
    if (expected.is_null()) {
      EXPECT_FALSE(host::Host::TakesString(reply)) << test::ToHex(reply);
    } else {
      EXPECT_EQ(reply, expected.get<std::string>());
    }
    ++pairs;
  }
  EXPECT_GT(pairs, 0) << "no request -> reply pairs in the corpus";
#endif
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
    SCOPED_TRACE(test::ToHex(c.text));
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
