// key_file.h -- the cipher key of `tovik seal` and `tovik open`, read from a
// file so that it never shows on the command line.
#ifndef TOVIK_TOOLS_KEY_FILE_H_
#define TOVIK_TOOLS_KEY_FILE_H_

#include <tovik/key.h>

#include <optional>
#include <string>

namespace tovik::tool {

// ReadKeyFile returns the key held in the file at |path| as hex digits, 8 to
// 112 of them (4 to 56 bytes), either case, with any white space before and
// after them. When the file cannot be read or holds anything else it returns
// nothing and sets |error| to one line that names the file and says why.
std::optional<Key> ReadKeyFile(const std::string& path, std::string& error);

}  // namespace tovik::tool

#endif  // TOVIK_TOOLS_KEY_FILE_H_
