// protocol.cc -- parsing a request and running its command.

#include "module/protocol.h"

#include <string_view>
#include <utility>

#include <tovik/sealing.h>

namespace tovik {
namespace {

constexpr size_t kPrefixLength = sizeof(kReplyEncryptedPrefix) - 1;
static_assert(sizeof(kReplyDecryptedPrefix) - 1 == kPrefixLength);

// Upper bounds of what the codec writes for an argument of |n| bytes.
size_t SealedLength(size_t n) { return (((n + 7) & ~size_t{7}) + 2) / 3 * 4; }
size_t OpenedLength(size_t n) { return ((n + 3) / 4 * 3 + 7) & ~size_t{7}; }

}  // namespace

std::string ReplyToRequest(std::string request) {
  const size_t bar = request.find('|');
  const std::string_view command =
      std::string_view(request).substr(0, bar);  // npos: the whole text

  if (command == "getip") return kReplyLocalAddress;
  const bool decrypt = command == "decrypt";
  if (!decrypt && command != "encrypt") return kReplyUnknownCommand;

  // The argument takes over the request's buffer. Without a bar it is the
  // whole text, the command word itself.
  std::string argument = std::move(request);
  if (bar != std::string::npos) argument.erase(0, bar + 1);

  // The codec writes into a buffer with room for the reply's prefix too, so
  // that the prefix goes in front without a second buffer. The sealing
  // status is not consulted: the reply carries whatever the codec output
  // holds.
  std::string reply;
  if (decrypt) {
    reply.reserve(kPrefixLength + OpenedLength(argument.size()));
    DecryptText(argument, reply);
    // Only the fill of the last block goes; a zero byte inside the text is
    // data and reaches the page.
    TrimZeroFill(reply);
    reply.insert(0, kReplyDecryptedPrefix, kPrefixLength);
  } else {
    reply.reserve(kPrefixLength + SealedLength(argument.size()));
    EncryptText(argument, reply);
    reply.insert(0, kReplyEncryptedPrefix, kPrefixLength);
  }
  return reply;
}

}  // namespace tovik
