// codec_bridge_test.cc -- the codec entry point's C surface, run natively:
// keys made at run time, the built-in key when none is given, and the result
// slot after each kind of call.

#include "web/bridge/codec_bridge.h"

#include <gtest/gtest.h>
#include <tovik/key.h>
#include <tovik/tovik.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace tovik::web {
namespace {

const uint8_t* Bytes(std::string_view s) {
  return reinterpret_cast<const uint8_t*>(s.data());
}

std::string Slot() {
  return std::string(reinterpret_cast<const char*>(tovik_codec_result_data()),
                     tovik_codec_result_size());
}

TEST(CodecBridgeKey, RefusesLengthsOutsideTheCipherRange) {
  const std::string bytes(57, 'k');
  for (size_t length : {0, 3, 57}) {
    EXPECT_EQ(tovik_codec_key_new(Bytes(bytes), length), nullptr) << length;
  }
  EXPECT_EQ(tovik_codec_key_new(nullptr, 8), nullptr);
  tovik_codec_key_free(nullptr);
}

TEST(CodecBridgeKey, SealsAndOpensAsTheLibraryDoesUnderTheSameKey) {
  const std::string text = "under a key of its own, two blocks and more";
  for (size_t length : {4, 8, 56}) {
    const std::string raw(length, static_cast<char>(0x30 + length));
    tovik_codec_key* key = tovik_codec_key_new(Bytes(raw), raw.size());
    ASSERT_NE(key, nullptr) << length;
    const Key library_key(raw);

    ASSERT_EQ(tovik_codec_seal(key, Bytes(text), text.size()), TOVIK_CODEC_OK);
    const std::string sealed = Slot();
    EXPECT_EQ(sealed, Seal(text, library_key)) << length;
    EXPECT_NE(sealed, Seal(text)) << length;

    ASSERT_EQ(tovik_codec_open(key, Bytes(sealed), sealed.size()),
              TOVIK_CODEC_OK);
    EXPECT_EQ(Slot(), text) << length;

    const std::string long_text(1000, 'a');
    ASSERT_EQ(
        tovik_codec_seal_compressed(key, Bytes(long_text), long_text.size()),
        TOVIK_CODEC_OK);
    const std::string compressed = Slot();
    EXPECT_EQ(compressed, SealCompressed(long_text, library_key).value());
    // Under the built-in key the stream does not open, and the slot holds
    // nothing of the call before.
    EXPECT_EQ(tovik_codec_open_compressed(nullptr, Bytes(compressed),
                                          compressed.size()),
              TOVIK_CODEC_FAILED);
    EXPECT_EQ(Slot(), "");
    ASSERT_EQ(
        tovik_codec_open_compressed(key, Bytes(compressed), compressed.size()),
        TOVIK_CODEC_OK);
    EXPECT_EQ(Slot(), long_text);
    tovik_codec_key_free(key);
  }
}

TEST(CodecBridgeKey, NoKeyMeansTheBuiltInOne) {
  const std::string text = "hello";
  ASSERT_EQ(tovik_codec_seal(nullptr, Bytes(text), text.size()),
            TOVIK_CODEC_OK);
  EXPECT_EQ(Slot(), Seal(text));
  EXPECT_EQ(tovik_codec_seal_compressed(nullptr, Bytes(text), text.size()),
            TOVIK_CODEC_FAILED);
  EXPECT_EQ(Slot(), "");
}

}  // namespace
}  // namespace tovik::web
