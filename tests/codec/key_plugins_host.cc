// key_plugins_host.cc -- loads plug-ins that each link a codec of their own
// (key_plugin.cc), all into this one process, and checks that each seals
// under the key its codec was built with, through both of its entry points.
// The expected texts come from OpenSSL's Blowfish and Base64.
//
//   key_plugins_host local|global PLUGIN KEY_HEX [PLUGIN KEY_HEX ...]
//
// "local" loads with RTLD_LOCAL, "global" with RTLD_GLOBAL, where a symbol
// one plug-in exports would take the place of the same name in the next.
// Exits 0 when every plug-in sealed under its own key, 1 otherwise, 2 on a
// bad command line.

#define OPENSSL_SUPPRESS_DEPRECATED
#include <dlfcn.h>
#include <openssl/blowfish.h>
#include <openssl/evp.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "tests/support/hex.h"

namespace {

constexpr char kText[] = "abc";
constexpr size_t kCapacity = 256;

using SealFunction = int (*)(const char*, char*, size_t);

// ReferenceSeal is the sealed form of |text| under the raw |key|: completed
// with zero bytes to whole blocks, Blowfish ECB, then Base64.
std::string ReferenceSeal(const std::string& key, std::string text) {
  BF_KEY schedule;
  BF_set_key(&schedule, static_cast<int>(key.size()),
             reinterpret_cast<const unsigned char*>(key.data()));
  text.resize((text.size() + 7) / 8 * 8, '\0');
  std::string enciphered(text.size(), '\0');
  for (size_t i = 0; i < text.size(); i += 8) {
    BF_ecb_encrypt(reinterpret_cast<const unsigned char*>(text.data()) + i,
                   reinterpret_cast<unsigned char*>(enciphered.data()) + i,
                   &schedule, BF_ENCRYPT);
  }
  std::string sealed(enciphered.size() / 3 * 4 + 5, '\0');
  const int length =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(sealed.data()),
                      reinterpret_cast<const unsigned char*>(enciphered.data()),
                      static_cast<int>(enciphered.size()));
  sealed.resize(static_cast<size_t>(length));
  return sealed;
}

struct Plugin {
  std::string path;
  std::string expected;
  void* handle = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc % 2 != 0 ||
      (std::strcmp(argv[1], "local") != 0 &&
       std::strcmp(argv[1], "global") != 0)) {
    std::fprintf(stderr,
                 "usage: %s local|global PLUGIN KEY_HEX [PLUGIN KEY_HEX ...]\n",
                 argv[0]);
    return 2;
  }
  const int mode =
      RTLD_NOW |
      (std::strcmp(argv[1], "global") == 0 ? RTLD_GLOBAL : RTLD_LOCAL);
  std::vector<Plugin> plugins;
  std::set<std::string> expected;
  for (int i = 2; i < argc; i += 2) {
    Plugin plugin;
    plugin.path = argv[i];
    plugin.expected = ReferenceSeal(tovik::test::FromHex(argv[i + 1]), kText);
    expected.insert(plugin.expected);
    plugins.push_back(plugin);
  }
  // Under one key for all, a plug-in using another's copy would go unseen.
  if (expected.size() != plugins.size()) {
    std::fprintf(stderr, "the plug-ins' keys must all differ\n");
    return 2;
  }

  // Every plug-in is loaded before any seals: each later one meets the
  // copies loaded before it.
  for (Plugin& plugin : plugins) {
    plugin.handle = dlopen(plugin.path.c_str(), mode);
    if (plugin.handle == nullptr) {
      std::fprintf(stderr, "cannot load %s: %s\n", plugin.path.c_str(),
                   dlerror());
      return 1;
    }
  }

  int failures = 0;
  for (const Plugin& plugin : plugins) {
    for (const char* name : {"key_plugin_seal_cpp", "key_plugin_seal_c"}) {
      auto seal = reinterpret_cast<SealFunction>(dlsym(plugin.handle, name));
      char out[kCapacity] = {};
      if (seal == nullptr || seal(kText, out, sizeof out) != 0) {
        std::fprintf(stderr, "%s: %s failed\n", plugin.path.c_str(), name);
        ++failures;
      } else if (plugin.expected != out) {
        std::fprintf(stderr, "%s: %s sealed \"%s\" to %s, not %s\n",
                     plugin.path.c_str(), name, kText, out,
                     plugin.expected.c_str());
        ++failures;
      }
    }
  }
  if (failures == 0) {
    std::printf("%zu plug-ins, each sealed under its own key\n",
                plugins.size());
  }
  return failures == 0 ? 0 : 1;
}
