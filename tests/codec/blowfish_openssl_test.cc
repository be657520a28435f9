// Our cipher against OpenSSL's, an independent implementation, on random keys
// of every length and random buffers.

#define OPENSSL_SUPPRESS_DEPRECATED
#include <gtest/gtest.h>
#include <openssl/blowfish.h>
#include <tovik/blowfish.h>

#include <random>
#include <string>
#include <vector>

#include "codec/blowfish_internal.h"

namespace tovik {
namespace {

// Keys of 1 to 80 random bytes are keyed into both ciphers. The fixed seed makes each run repeat
// the same keys and buffers.
TEST(BlowfishAgainstOpenSsl, RandomKeysAndBuffers) {
  std::mt19937 rng(2024);
  for (int key_length = 1; key_length <= 80; ++key_length) {
    SCOPED_TRACE(key_length);
    std::vector<uint8_t> key(key_length);
    for (auto& b : key) b = static_cast<uint8_t>(rng());
    BlowfishContext ours;
    BlowfishSetKey(ours, key.data(), key_length);
    BF_KEY theirs;
    BF_set_key(&theirs, key_length, key.data());

    // The cipher works on 8-byte blocks, so the buffer is 1 to 40 whole blocks.
    std::vector<uint8_t> plain(8 * (1 + rng() % 40));
    for (auto& b : plain) b = static_cast<uint8_t>(rng());
    std::vector<uint8_t> mine = plain, reference(plain.size());
    // The portable routine works in place on all blocks at once. OpenSSL enciphers each block
    // separately in ECB mode, so equal results also rule out any chaining between blocks.
    internal::BlowfishCryptBlocksPortable(ours, mine.data(), mine.size() / 8,
                                          kBlowfishEncipher);
    for (size_t i = 0; i < plain.size(); i += 8)
      BF_ecb_encrypt(&plain[i], &reference[i], &theirs, BF_ENCRYPT);
    EXPECT_EQ(mine, reference);
    // Deciphering the same buffer must give back the plaintext, which checks the inverse direction
    // under the same key.
    internal::BlowfishCryptBlocksPortable(ours, mine.data(), mine.size() / 8,
                                          kBlowfishDecipher);
    EXPECT_EQ(mine, plain);
  }
}

TEST(BlowfishAgainstOpenSsl, StringLayerUsesTheBuiltInKey) {
  uint8_t key[8];
  const std::string hex = TOVIK_TEST_CIPHER_KEY;
  // The key macro is hex text. Each pair of digits gives one byte, so its first 16 digits make the
  // 8-byte key.
  for (int i = 0; i < 8; ++i)
    key[i] = static_cast<uint8_t>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
  BF_KEY theirs;
  BF_set_key(&theirs, 8, key);

  const std::string text = "the quick brown fox jumps over the lazy dog";
  std::string sealed;
  BlowfishEncryptString(text, sealed);
  std::string padded = text;
  // The expectation is the text zero-filled to the sealed length, then each 8-byte block
  // enciphered alone under the built-in key.
  padded.resize(sealed.size(), '\0');
  std::string reference(padded.size(), '\0');
  for (size_t i = 0; i < padded.size(); i += 8)
    BF_ecb_encrypt(reinterpret_cast<const uint8_t*>(&padded[i]),
                   reinterpret_cast<uint8_t*>(&reference[i]), &theirs,
                   BF_ENCRYPT);
  EXPECT_EQ(sealed, reference);
}

}  // namespace
}  // namespace tovik
