// protocol.h -- the page-to-module message protocol: one request in, one
// reply out.
#ifndef TOVIK_MODULE_PROTOCOL_H_
#define TOVIK_MODULE_PROTOCOL_H_

#include <string>
#include <string_view>

namespace tovik {

// Reply texts of the protocol.
inline constexpr char kReplyLocalAddress[] = "locip|127.0.0.1";
inline constexpr char kReplyEncryptedPrefix[] = "encrypted|";
inline constexpr char kReplyDecryptedPrefix[] = "decrypted|";
inline constexpr char kReplyUnknownCommand[] = "unknown cmd";

// ReplyToRequest answers one string request. The command is the text before
// the first "|" (the whole text when there is none) and is compared byte for
// byte with "getip", "decrypt" and "encrypt"; the argument is the text after
// that "|" (again the whole text when there is none).
//   getip          -> "locip|127.0.0.1"
//   encrypt|TEXT   -> "encrypted|" + the sealed form of TEXT
//   decrypt|SEALED -> "decrypted|" + the opened bytes, less the zero fill at
//                     their end; zero bytes inside the text are kept
//   anything else  -> "unknown cmd"
// |request| is only read: the codec works from it straight into the reply,
// so the request is never copied. Throws std::bad_alloc when memory runs out.
std::string ReplyToRequest(std::string_view request);

}  // namespace tovik

#endif  // TOVIK_MODULE_PROTOCOL_H_
