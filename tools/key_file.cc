// key_file.cc -- reading a key file: the hex digits are checked as a whole
// before a byte is decoded, and every copy of the key is wiped after use.

#include "tools/key_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

namespace tovik::tool {
namespace {

// Longer files are refused unread: no key file needs more than its digits
// and some white space.
constexpr size_t kMaxFileSize = 4096;

void Wipe(std::string& s) {
  volatile char* p = s.data();
  for (size_t i = 0; i < s.size(); ++i) p[i] = 0;
  s.clear();
}

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' ||
         c == '\f';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// ReadFile reads at most kMaxFileSize + 1 bytes of |path| into |contents|.
bool ReadFile(const std::string& path, std::string& contents,
              std::string& error) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"),
                                             std::fclose);
  if (!file) {
    error = "cannot read key file '" + path + "': " + std::strerror(errno);
    return false;
  }
  contents.resize(kMaxFileSize + 1);
  contents.resize(std::fread(contents.data(), 1, contents.size(), file.get()));
  if (std::ferror(file.get())) {
    error = "cannot read key file '" + path + "'";
    return false;
  }
  return true;
}

}  // namespace

std::optional<Key> ReadKeyFile(const std::string& path, std::string& error) {
  std::string contents;
  if (!ReadFile(path, contents, error)) return std::nullopt;
  const std::string file = "key file '" + path + "'";
  std::optional<Key> key;
  std::string_view digits = contents;
  while (!digits.empty() && IsSpace(digits.front())) digits.remove_prefix(1);
  while (!digits.empty() && IsSpace(digits.back())) digits.remove_suffix(1);
  if (contents.size() > kMaxFileSize) {
    error = file + " is longer than a key file can be (" +
            std::to_string(kMaxFileSize) + " bytes)";
  } else if (digits.find_first_not_of("0123456789abcdefABCDEF") !=
             std::string_view::npos) {
    error = file + " holds characters other than hex digits";
  } else if (digits.size() % 2 != 0) {
    error = file + " holds an odd number of hex digits (" +
            std::to_string(digits.size()) + ")";
  } else if (digits.size() < 2 * Key::kMinBytes ||
             digits.size() > 2 * Key::kMaxBytes) {
    error = file + " holds " + std::to_string(digits.size()) +
            " hex digits; a key takes " + std::to_string(2 * Key::kMinBytes) +
            " to " + std::to_string(2 * Key::kMaxBytes) + " (" +
            std::to_string(Key::kMinBytes) + " to " +
            std::to_string(Key::kMaxBytes) + " bytes)";
  } else {
    std::string bytes(digits.size() / 2, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
      bytes[i] = static_cast<char>(HexValue(digits[2 * i]) << 4 |
                                   HexValue(digits[2 * i + 1]));
    }
    key.emplace(bytes);
    Wipe(bytes);
  }
  Wipe(contents);
  return key;
}

}  // namespace tovik::tool
