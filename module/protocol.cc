// protocol.cc -- parsing a request and running its command.

#include "module/protocol.h"

#include <tovik/sealing.h>

#include <string_view>
#include <utility>

namespace tovik {
namespace {

constexpr size_t kPrefixLength = sizeof(kReplyEncryptedPrefix) - 1;
static_assert(sizeof(kReplyDecryptedPrefix) - 1 == kPrefixLength);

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

  // The codec writes its own output string; the reply is then the prefix
  // followed by it, copied forwards once. Putting the prefix in front of the
  // codec's output in place would move every byte backwards by the prefix's
  // length, which in the WebAssembly build runs a byte at a time and took
  // longer than this copy by a factor of 20 for a 1 MiB text. The sealing
  // status is not consulted: the reply carries whatever the codec output
  // holds.
  std::string output;
  const char* prefix = kReplyEncryptedPrefix;
  if (decrypt) {
    DecryptText(argument, output);
    // Only the fill of the last block goes; a zero byte inside the text is
    // data and reaches the page.
    TrimZeroFill(output);
    prefix = kReplyDecryptedPrefix;
  } else {
    EncryptText(argument, output);
  }
  std::string reply;
  reply.reserve(kPrefixLength + output.size());
  reply.append(prefix, kPrefixLength).append(output);
  return reply;
}

}  // namespace tovik
