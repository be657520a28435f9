// protocol.cc -- parsing a request and running its command.

#include "module/protocol.h"

#include <tovik/sealing.h>

namespace tovik {
namespace {

constexpr size_t kPrefixLength = sizeof(kReplyEncryptedPrefix) - 1;
static_assert(sizeof(kReplyDecryptedPrefix) - 1 == kPrefixLength);

}  // namespace

std::string ReplyToRequest(std::string_view request) {
  const size_t bar = request.find('|');
  const std::string_view command = request.substr(0, bar);  // npos: all

  if (command == "getip") return kReplyLocalAddress;
  const bool decrypt = command == "decrypt";
  if (!decrypt && command != "encrypt") return kReplyUnknownCommand;

  // Without a bar the argument is the whole text, the command word itself.
  const std::string_view argument =
      bar == std::string_view::npos ? request : request.substr(bar + 1);

  // The prefix goes in first and the codec appends behind it, so the reply
  // is built in one buffer and nothing in it is moved. The sealing status is
  // not consulted: the reply carries whatever the codec output holds.
  std::string reply;
  if (decrypt) {
    reply.assign(kReplyDecryptedPrefix, kPrefixLength);
    DecryptTextAppend(argument, reply);
    // Only the fill of the last block goes; a zero byte inside the text is
    // data and reaches the page. The opened bytes come in whole blocks, so
    // the fill never reaches back into the prefix (which holds no zero byte
    // anyway).
    TrimZeroFill(reply);
  } else {
    reply.assign(kReplyEncryptedPrefix, kPrefixLength);
    EncryptTextAppend(argument, reply);
  }
  return reply;
}

}  // namespace tovik
