// key_plugin.cc -- a plug-in as a server's would be: a shared object that
// links the codec's static library and seals with its built-in key, through
// the C++ API and through the C interface. The tests build it twice, against
// codecs under two keys, and load both into one program
// (key_plugins_host.cc).

#include <tovik/c.h>
#include <tovik/tovik.h>

#include <cstddef>
#include <cstring>
#include <string>

namespace {

// CopyOut copies |sealed| and its terminating zero into |out|; -1 when
// |capacity| cannot hold them.
int CopyOut(const char* sealed, size_t length, char* out, size_t capacity) {
  if (length >= capacity) return -1;
  std::memcpy(out, sealed, length + 1);
  return 0;
}

}  // namespace

// The entry points the program finds with dlsym: each seals |text| under the
// built-in key into |out| and returns 0, or -1 on failure.
extern "C" __attribute__((visibility("default"))) int key_plugin_seal_cpp(
    const char* text, char* out, size_t capacity) {
  const std::string sealed = tovik::Seal(text);
  return CopyOut(sealed.c_str(), sealed.size(), out, capacity);
}

extern "C" __attribute__((visibility("default"))) int key_plugin_seal_c(
    const char* text, char* out, size_t capacity) {
  char* sealed = nullptr;
  size_t length = 0;
  if (tovik_seal(nullptr, text, std::strlen(text), &sealed, &length) !=
      TOVIK_OK) {
    return -1;
  }
  const int status = CopyOut(sealed, length, out, capacity);
  tovik_free(sealed);
  return status;
}
