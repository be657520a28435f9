// Keys chosen at run time: sealing and opening under keys of every length
// class against OpenSSL's Blowfish and Base64, on every codec path; the
// length rules; the built-in key; copies; the streaming forms.

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/provider.h>
#include <tovik/stream.h>
#include <tovik/tovik.h>
#include <zlib.h>

#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "codec/dispatch.h"
#include "tests/hex.h"

namespace tovik {
namespace {

using ::tovik::testing::FromHex;

// OpenSslSeal is the sealed form made by OpenSSL alone: |text| completed with
// zero bytes to whole blocks, Blowfish ECB under |key| (its length set on
// the context, so nothing is padded or cut), then Base64.
std::string OpenSslSeal(std::string_view key, std::string text) {
  static OSSL_PROVIDER* const legacy = OSSL_PROVIDER_load(nullptr, "legacy");
  static OSSL_PROVIDER* const base = OSSL_PROVIDER_load(nullptr, "default");
  EXPECT_NE(legacy, nullptr) << "OpenSSL's legacy provider does not load";
  EXPECT_NE(base, nullptr);
  text.resize((text.size() + 7) / 8 * 8, '\0');

  std::unique_ptr<EVP_CIPHER, decltype(&EVP_CIPHER_free)> cipher(
      EVP_CIPHER_fetch(nullptr, "BF-ECB", "provider=legacy"), EVP_CIPHER_free);
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(
      EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  std::string enciphered(text.size() + 8, '\0');
  int n = 0, last = 0;
  const bool ok =
      cipher && context &&
      EVP_EncryptInit_ex2(context.get(), cipher.get(), nullptr, nullptr,
                          nullptr) == 1 &&
      EVP_CIPHER_CTX_set_key_length(context.get(),
                                    static_cast<int>(key.size())) == 1 &&
      EVP_EncryptInit_ex2(context.get(), nullptr,
                          reinterpret_cast<const unsigned char*>(key.data()),
                          nullptr, nullptr) == 1 &&
      EVP_CIPHER_CTX_set_padding(context.get(), 0) == 1 &&
      EVP_EncryptUpdate(context.get(),
                        reinterpret_cast<unsigned char*>(enciphered.data()), &n,
                        reinterpret_cast<const unsigned char*>(text.data()),
                        static_cast<int>(text.size())) == 1 &&
      EVP_EncryptFinal_ex(
          context.get(),
          reinterpret_cast<unsigned char*>(enciphered.data()) + n, &last) == 1;
  EXPECT_TRUE(ok) << "OpenSSL's BF-ECB failed";
  enciphered.resize(static_cast<size_t>(n + last));

  std::string sealed(enciphered.size() / 3 * 4 + 5, '\0');
  const int length =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(sealed.data()),
                      reinterpret_cast<const unsigned char*>(enciphered.data()),
                      static_cast<int>(enciphered.size()));
  sealed.resize(static_cast<size_t>(length));
  return sealed;
}

// zlib's own stream at the level compressed sealing uses.
std::string ZlibCompress(const std::string& text) {
  uLongf length = compressBound(text.size());
  std::string out(length, '\0');
  EXPECT_EQ(
      compress2(reinterpret_cast<Bytef*>(out.data()), &length,
                reinterpret_cast<const Bytef*>(text.data()), text.size(), 9),
      Z_OK);
  out.resize(length);
  return out;
}

std::string Bytes(std::mt19937& rng, size_t n) {
  std::string out(n, '\0');
  for (char& c : out) c = static_cast<char>(rng());
  return out;
}

// Texts that end in a byte other than zero, so that opening gives them back
// whole: the empty text, either side of a block, enough blocks for every
// vector path's runs, and past the sealing's internal piece (6144 bytes).
std::vector<std::string> Texts() {
  std::vector<std::string> texts;
  std::mt19937 rng(22);
  for (size_t n : {0, 1, 7, 8, 9, 23, 24, 513, 4100, 6145, 20000}) {
    std::string text = Bytes(rng, n);
    if (n != 0) text.back() = '.';
    texts.push_back(text);
  }
  // Compressible ones, for the compressed pair.
  texts.push_back(std::string(5000, 'a') + "tail.");
  std::string words;
  while (words.size() < 30000)
    words += "the sealed text " + std::to_string(words.size()) + ' ';
  texts.push_back(words);
  return texts;
}

// Restores the codec path the process started with.
class KeyTest : public ::testing::Test {
 protected:
  ~KeyTest() override {
    internal::UseCodecPath(internal::AvailableCodecPaths().back()->name);
  }
};

TEST_F(KeyTest, SealsAsOpenSslDoesUnderEveryKeyLengthAndPath) {
  struct KeyCase {
    const char* name;
    std::string bytes;
  };
  std::mt19937 rng(56);
  const KeyCase keys[] = {
      {"4 bytes", Bytes(rng, 4)},
      {"8 bytes", Bytes(rng, 8)},
      {"16 bytes", Bytes(rng, 16)},
      {"56 bytes", Bytes(rng, 56)},
      {"the built-in key's bytes", FromHex(TOVIK_TEST_CIPHER_KEY)},
  };
  const std::vector<std::string> texts = Texts();
  for (const KeyCase& k : keys) {
    SCOPED_TRACE(k.name);
    const Key key(k.bytes);
    std::vector<std::string> expected, expected_compressed;
    for (const std::string& text : texts) {
      expected.push_back(OpenSslSeal(k.bytes, text));
      const std::string stream = ZlibCompress(text);
      expected_compressed.push_back(
          stream.size() <= text.size() ? OpenSslSeal(k.bytes, stream) : "");
    }
    for (const internal::CodecPath* path : internal::AvailableCodecPaths()) {
      SCOPED_TRACE(path->name);
      ASSERT_TRUE(internal::UseCodecPath(path->name));
      for (size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(texts[i].size());
        EXPECT_EQ(Seal(texts[i], key), expected[i]);
        EXPECT_EQ(Open(expected[i], key), texts[i]);
        const std::optional<std::string> compressed =
            SealCompressed(texts[i], key);
        EXPECT_EQ(compressed.value_or(""), expected_compressed[i]);
        if (compressed) {
          EXPECT_EQ(OpenCompressed(*compressed, key), texts[i]);
        }
      }
    }
  }
}

TEST_F(KeyTest, BuiltInKeyIsTheDefaultAndTheBuildsKey) {
  const Key same_bytes(FromHex(TOVIK_TEST_CIPHER_KEY));
  EXPECT_EQ(&Key::Builtin(), &Key::Builtin());
  const std::vector<std::string> texts = Texts();
  for (const internal::CodecPath* path : internal::AvailableCodecPaths()) {
    SCOPED_TRACE(path->name);
    ASSERT_TRUE(internal::UseCodecPath(path->name));
    for (const std::string& text : texts) {
      SCOPED_TRACE(text.size());
      const std::string sealed = Seal(text);
      EXPECT_EQ(Seal(text, Key::Builtin()), sealed);
      EXPECT_EQ(Seal(text, same_bytes), sealed);
      EXPECT_EQ(Open(sealed, same_bytes), text);
      EXPECT_EQ(SealCompressed(text, Key::Builtin()), SealCompressed(text));
    }
  }
}

TEST_F(KeyTest, LengthOutsideTheCiphersRangeThrows) {
  for (size_t n : {0, 1, 3, 57, 72, 100}) {
    SCOPED_TRACE(n);
    try {
      Key key(std::string(n, 'k'));
      ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find("4 to 56 bytes"), std::string::npos)
          << e.what();
    }
  }
  for (size_t n : {4, 5, 55, 56}) EXPECT_NO_THROW(Key(std::string(n, 'k')));
}

TEST_F(KeyTest, OtherKeysGiveOtherTextsAndDoNotOpenThem) {
  const Key a("four"), b("fouR"), longer("fourfour");
  const std::string text = "a text under one key";
  EXPECT_NE(Seal(text, a), Seal(text, b));
  // The key schedule cycles a short key: "four" repeated is the same key.
  EXPECT_EQ(Seal(text, a), Seal(text, longer));
  EXPECT_NE(Open(Seal(text, a), b), text);
  const std::string compressible(4000, 'z');
  const std::optional<std::string> sealed = SealCompressed(compressible, a);
  ASSERT_TRUE(sealed);
  EXPECT_EQ(OpenCompressed(*sealed, b), std::nullopt);
  EXPECT_EQ(OpenCompressed(*sealed), std::nullopt);
}

TEST_F(KeyTest, CopiesOutliveTheOriginalAndMovingLeavesItUsable) {
  const std::string text = "copied keys";
  std::optional<Key> original(std::in_place, "original key");
  const std::string expected = Seal(text, *original);
  Key copy = *original;
  Key assigned = Key::Builtin();
  assigned = *original;
  original.reset();
  EXPECT_EQ(Seal(text, copy), expected);
  EXPECT_EQ(Seal(text, assigned), expected);
  Key moved = std::move(copy);
  EXPECT_EQ(Seal(text, moved), expected);
  EXPECT_EQ(Seal(text, copy), expected);  // NOLINT(bugprone-use-after-move)
}

TEST_F(KeyTest, StreamingFormsUseTheirKey) {
  const Key key("a streaming key");
  std::mt19937 rng(3);
  std::string text = Bytes(rng, 150001);
  text.back() = '!';
  const std::string sealed = Seal(text, key);
  // Pieces of odd sizes, several of them longer than the forms' own pieces.
  TextSealer sealer(key);
  TextOpener opener(key);
  std::string streamed, opened;
  for (size_t at = 0, step = 1; at < text.size();
       at += step, step = step * 7 + 3)
    sealer.Update(std::string_view(text).substr(at, step), streamed);
  sealer.Finish(streamed);
  EXPECT_EQ(streamed, sealed);
  for (size_t at = 0, step = 5; at < sealed.size();
       at += step, step = step * 5 + 1)
    opener.Update(std::string_view(sealed).substr(at, step), opened);
  opener.Finish(opened);
  opened.resize(text.size());  // the zero fill stays in the streamed form
  EXPECT_EQ(opened, text);
  EXPECT_NE(Seal(text), sealed);
}

}  // namespace
}  // namespace tovik
