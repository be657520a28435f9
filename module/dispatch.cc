// dispatch.cc -- parsing a request and running its command.

#include "module/dispatch.h"

#include <string_view>

#include "codec/sealing.h"

namespace tovik {

std::string ReplyToRequest(const std::string& request) {
  const size_t bar = request.find('|');
  const std::string_view command =
      std::string_view(request).substr(0, bar);  // npos: the whole text
  // Without a bar the argument is the whole text, the command word itself.
  const size_t argument_start = bar == std::string::npos ? 0 : bar + 1;

  if (command == "getip") return kReplyLocalAddress;
  // The sealing status is not consulted: the reply carries whatever the
  // codec output holds.
  if (command == "decrypt") {
    std::string opened;
    DecryptText(request.substr(argument_start), opened);
    // Only the fill of the last block goes; a zero byte inside the text is
    // data and reaches the page.
    TrimZeroFill(opened);
    return kReplyDecryptedPrefix + opened;
  }
  if (command == "encrypt") {
    std::string argument = request.substr(argument_start), sealed;
    EncryptText(argument, sealed);
    return kReplyEncryptedPrefix + sealed;
  }
  return kReplyUnknownCommand;
}

}  // namespace tovik
