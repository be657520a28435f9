// Blowfish: published vectors, the key schedule's wrap-around, the buffer and
// string layers, and the shared context's first-use keying.

#include <gtest/gtest.h>
#include <tovik/blowfish.h>

#include <cstring>
#include <random>
#include <string>

#include "codec/blowfish_internal.h"
#include "tests/hex.h"

namespace tovik {
namespace {

using testing::FromHex;
using testing::ToHex;

// Reads four bytes from `at` as one big-endian word, the first byte highest: bytes 01 23 45 67
// give 0x01234567. Each char goes through uint8_t first, so a byte such as 0xFF is not
// sign-extended into the upper bits. `s` must hold at least at + 4 bytes.
uint32_t BigEndian(const std::string& s, size_t at) {
  return uint32_t{static_cast<uint8_t>(s[at])} << 24 |
         uint32_t{static_cast<uint8_t>(s[at + 1])} << 16 |
         uint32_t{static_cast<uint8_t>(s[at + 2])} << 8 |
         uint32_t{static_cast<uint8_t>(s[at + 3])};
}

// The published electronic-codebook vectors: key, plaintext, ciphertext.
struct Vector {
  // Each field is 16 hex digits, which FromHex turns into 8 bytes, so every key here is 8 bytes
  // long.
  const char* key;
  const char* plain;
  const char* cipher;
};
constexpr Vector kVectors[] = {
    {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
    {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
    {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
    {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
    {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
    {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
    {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
    {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
    {"0131D9619DC1376E", "5CD54CA83DEF57DA", "B1B8CC0B250F09A0"},
    {"07A1133E4A0B2686", "0248D43806F67172", "1730E5778BEA1DA4"},
    {"3849674C2602319E", "51454B582DDF440A", "A25E7856CF2651EB"},
    {"04B915BA43FEB5B6", "42FD443059577FA2", "353882B109CE8F1A"},
    {"0113B970FD34F2CE", "059B5E0851CF143A", "48F4D0884C379918"},
    {"0170F175468FB5E6", "0756D8E0774761D2", "432193B78951FC98"},
    {"43297FAD38E373FE", "762514B829BF486A", "13F04154D69D1AE5"},
    {"07A7137045DA2A16", "3BDD119049372802", "2EEDDA93FFD39C79"},
    {"04689104C2FD3B2F", "26955F6835AF609A", "D887E0393C2DA6E3"},
    {"37D06BB516CB7546", "164D5E404F275232", "5F99D04F5B163969"},
    {"1F08260D1AC2465E", "6B056E18759F5CCA", "4A057A3B24D3977B"},
    {"584023641ABA6176", "004BD6EF09176062", "452031C1E4FADA8E"},
    {"025816164629B007", "480D39006EE762F2", "7555AE39F59B87BD"},
    {"49793EBC79B3258F", "437540C8698F3CFA", "53C55F9CB49FC019"},
    {"4FB05E1515AB73A7", "072D43A077075292", "7A8E7BFA937E89A3"},
    {"49E95D6D4CA229BF", "02FE55778117F12A", "CF9C5D7A4986ADB5"},
    {"018310DC409B26D6", "1D9D5C5018F728C2", "D1ABB290658BC778"},
    {"1C587F1C13924FEF", "305532286D6F295A", "55CB3774D13EF201"},
    {"0101010101010101", "0123456789ABCDEF", "FA34EC4847B268B2"},
    {"1F1F1F1F0E0E0E0E", "0123456789ABCDEF", "A790795108EA3CAE"},
    {"E0FEE0FEF1FEF1FE", "0123456789ABCDEF", "C39E072D9FAC631D"},
    {"0000000000000000", "FFFFFFFFFFFFFFFF", "014933E0CDAFF6E4"},
    {"FFFFFFFFFFFFFFFF", "0000000000000000", "F21E9A77B71C49BC"},
    {"0123456789ABCDEF", "0000000000000000", "245946885754369A"},
    {"FEDCBA9876543210", "FFFFFFFFFFFFFFFF", "6B5C5A9C5D9E0A5A"},
};

// For each row, the context is keyed with the 8-byte key and the plaintext is split into two
// 32-bit halves. The halves are enciphered in place and checked against the ciphertext, then
// deciphered back to the plaintext.
TEST(BlowfishBlock, PublishedVectorsBothWays) {
  for (const Vector& v : kVectors) {
    // Labels any failure with the row's key and plaintext, since the loop runs every row in one
    // test.
    SCOPED_TRACE(std::string(v.key) + " " + v.plain);
    const std::string key = FromHex(v.key), plain = FromHex(v.plain),
                      cipher = FromHex(v.cipher);
    BlowfishContext context;
    BlowfishSetKey(context, reinterpret_cast<const uint8_t*>(key.data()), 8);
    // l holds bytes 0 to 3 and r holds bytes 4 to 7, matching how the ciphertext is split for the
    // checks below.
    uint32_t l = BigEndian(plain, 0), r = BigEndian(plain, 4);
    BlowfishEncryptBlock(context, l, r);
    EXPECT_EQ(l, BigEndian(cipher, 0));
    EXPECT_EQ(r, BigEndian(cipher, 4));
    BlowfishDecryptBlock(context, l, r);
    EXPECT_EQ(l, BigEndian(plain, 0));
    EXPECT_EQ(r, BigEndian(plain, 4));
  }
}

// Compares the two contexts byte by byte over sizeof a, so they count as the same only when all
// their stored bytes match.
bool SameContext(const BlowfishContext& a, const BlowfishContext& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Key bytes are used cyclically and only the first 72 count. One byte 0x5a keys the same as 72
// copies of it, and a 100-byte key keys the same as its first 72 bytes. A 71-byte key differs
// because its 72nd byte wraps back to longer[0] = 1, where the 72-byte key uses longer[71] = 68.
TEST(BlowfishKeySchedule, KeyBytesWrapAndStopAt72) {
  const uint8_t one = 0x5a;
  uint8_t copies[72];
  std::memset(copies, one, sizeof copies);
  BlowfishContext a, b;
  BlowfishSetKey(a, &one, 1);
  BlowfishSetKey(b, copies, 72);
  EXPECT_TRUE(SameContext(a, b));

  uint8_t longer[100];
  // i * 37 + 1 truncated to a byte makes neighbouring bytes differ: longer[0] is 1 and longer[71]
  // is (71 * 37 + 1) mod 256 = 68.
  for (int i = 0; i < 100; ++i) longer[i] = static_cast<uint8_t>(i * 37 + 1);
  BlowfishSetKey(a, longer, 72);
  BlowfishSetKey(b, longer, 100);
  EXPECT_TRUE(SameContext(a, b));
  BlowfishSetKey(b, longer, 71);
  EXPECT_FALSE(SameContext(a, b));
}

TEST(BlowfishKeySchedule, FiveByteKeyRunsTheIndexOnAcrossWords) {
  // k0..k4 feeds the words k0k1k2k3, k4k0k1k2, ...: the same as a 20-byte key
  // made of four copies (the index wraps only at the key's end).
  const uint8_t five[5] = {1, 2, 3, 4, 5};
  uint8_t twenty[20];
  // twenty[i % 20] equals five[i % 5] for every i because 5 divides 20, so the two keys feed
  // identical byte streams.
  for (int i = 0; i < 20; ++i) twenty[i] = five[i % 5];
  BlowfishContext a, b;
  BlowfishSetKey(a, five, 5);
  BlowfishSetKey(b, twenty, 20);
  EXPECT_TRUE(SameContext(a, b));
}

// Every mode rounds the length up to a multiple of 8 and zero-fills the added bytes. Modes other
// than the two crypt constants leave the text itself unchanged, while the crypt modes must
// round-trip.
TEST(BlowfishBuffer, ZeroFillAndLengthForEveryMode) {
  for (int32_t mode : {kBlowfishEncipher, kBlowfishDecipher, 0, 3, -1}) {
    for (int32_t n : {0, 1, 5, 8, 13, 16, 17}) {
      SCOPED_TRACE("mode " + std::to_string(mode) + " n " + std::to_string(n));
      uint8_t buffer[32];
      // 0xee marks bytes outside the text; the byte at the rounded length must still hold it. For
      // example, n = 13 rounds to 16 and buffer[16] stays 0xee; 32 bytes leave room for n = 17,
      // which rounds to 24.
      std::memset(buffer, 0xee, sizeof buffer);
      for (int32_t i = 0; i < n; ++i) buffer[i] = static_cast<uint8_t>(i + 1);
      int32_t length = n;
      BlowfishCryptBuffer(buffer, &length, mode);
      // Examples: 0 stays 0, 13 becomes 16, 17 becomes 24.
      EXPECT_EQ(length, (n + 7) / 8 * 8);
      EXPECT_EQ(buffer[length], 0xee) << "wrote past the rounded length";
      const bool crypts =
          mode == kBlowfishEncipher || mode == kBlowfishDecipher;
      if (!crypts) {
        for (int32_t i = 0; i < length; ++i)
          EXPECT_EQ(buffer[i], i < n ? i + 1 : 0) << "at " << i;
      } else if (n > 0) {
        int32_t again = length;
        // 3 - mode is used as the opposite crypt mode, so the two mode constants are expected to
        // add up to 3.
        BlowfishCryptBuffer(buffer, &again, 3 - mode);
        for (int32_t i = 0; i < length; ++i)
          EXPECT_EQ(buffer[i], i < n ? i + 1 : 0) << "at " << i;
      }
    }
  }
}

// A negative length, or one within 7 of INT32_MAX where rounding up would overflow (INT32_MAX - 6
// + 7), must come back unchanged. Nothing in the 8-byte buffer may be written.
TEST(BlowfishBuffer, OutOfRangeLengthTouchesNothing) {
  uint8_t buffer[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  for (int32_t n : {-1, -8, INT32_MAX, INT32_MAX - 6}) {
    int32_t length = n;
    BlowfishCryptBuffer(buffer, &length, kBlowfishEncipher);
    EXPECT_EQ(length, n);
  }
  for (uint8_t b : buffer) EXPECT_EQ(b, 9);
}

TEST(BlowfishString, LengthsZeroFillAndRoundTrip) {
  const std::string text =
      "\x00\x01\x7f\x80\xff plain text with \x00 bytes"
      "and some more to span several blocks";
  for (size_t n = 0; n <= text.size(); ++n) {
    SCOPED_TRACE(n);
    const std::string in = text.substr(0, n);
    // Both outputs start with junk, so a result that appended instead of replacing the contents
    // would fail the size and content checks.
    std::string sealed = "junk that must go", opened = "more junk";
    EXPECT_EQ(BlowfishEncryptString(in, sealed), 0);
    EXPECT_EQ(sealed.size(), (n + 7) / 8 * 8);
    EXPECT_EQ(BlowfishDecryptString(sealed, opened), 0);
    // The opened text is the input followed by the fill: for n = 5, three zero bytes.
    EXPECT_EQ(opened, in + std::string(sealed.size() - n, '\0'));

    std::string in_place = in;
    BlowfishEncryptString(in_place, in_place);
    EXPECT_EQ(in_place, sealed) << "in place differs from two strings";
    BlowfishDecryptString(in_place, in_place);
    EXPECT_EQ(in_place, opened);
  }
}

// Identical 8-byte blocks at offsets 0 and 16 must encipher alike, with no chaining between
// blocks. The 24-byte input needs no fill.
TEST(BlowfishString, EqualBlocksGiveEqualCiphertext) {
  const std::string block = "8 bytes!";
  std::string out;
  BlowfishEncryptString(block + "........" + block, out);
  ASSERT_EQ(out.size(), 24u);
  EXPECT_EQ(out.substr(0, 8), out.substr(16, 8));
  EXPECT_NE(out.substr(0, 8), out.substr(8, 8));
}

// Deciphering completes the 5-byte text to one 8-byte block. Enciphering that block gives back
// "abcde" plus three zero bytes.
TEST(BlowfishString, DecipheringAShortTextCompletesOneBlock) {
  std::string out;
  BlowfishDecryptString("abcde", out);
  EXPECT_EQ(out.size(), 8u);
  std::string back;
  BlowfishEncryptString(out, back);
  EXPECT_EQ(back, std::string("abcde\0\0\0", 8));
}

// n = 2^31 + 13 rounds up to 2^31 + 16, which is n + 3. Each marked block is checked against the
// same 8 bytes enciphered alone. The last mark sits at n - 5 = 2^31 + 8, where substr yields only
// 5 bytes, so enciphering it alone also completes it with zeros.
TEST(BlowfishString, BeyondTwoGibibytes) {
  if (sizeof(size_t) < 8) GTEST_SKIP() << "needs a 64-bit address space";
  // Past INT32_MAX the buffer layer's 32-bit count cannot hold the length;
  // every block must still be enciphered, the last short one completed.
  const size_t n = (size_t{1} << 31) + 13;
  std::string text(n, 'a');
  const size_t marks[] = {0,
                          (size_t{1} << 30) - 8,
                          size_t{1} << 30,
                          (size_t{1} << 31) - 8,
                          size_t{1} << 31,
                          n - 5};
  for (size_t at : marks) text.replace(at, 5, "mark!");
  std::string sealed = text;
  BlowfishEncryptString(sealed, sealed);
  ASSERT_EQ(sealed.size(), n + 3);
  for (size_t at : marks) {
    // Rounds the mark's offset down to the start of its 8-byte block.
    const size_t block = at / 8 * 8;
    std::string expected;
    BlowfishEncryptString(text.substr(block, 8), expected);
    EXPECT_EQ(sealed.compare(block, 8, expected), 0) << "block at " << block;
  }
}

// Enciphering an empty string is enough to make the shared context ready. The context must then
// equal one keyed with the 8 bytes of TOVIK_TEST_CIPHER_KEY.
TEST(BlowfishShared, KeyedWithTheBuiltInKey) {
  std::string out;
  BlowfishEncryptString("", out);
  ASSERT_TRUE(internal::SharedBlowfishReady);
  BlowfishContext expected;
  const std::string key = FromHex(TOVIK_TEST_CIPHER_KEY);
  BlowfishSetKey(expected, reinterpret_cast<const uint8_t*>(key.data()), 8);
  EXPECT_TRUE(SameContext(internal::SharedBlowfishContext, expected));
}

TEST(BlowfishKeyPair, DeterministicAndNonNegative) {
  // A fixed seed gives the same 200 keys on every run.
  std::mt19937 rng(7);
  for (int trial = 0; trial < 200; ++trial) {
    uint8_t key[16];
    for (auto& b : key) b = static_cast<uint8_t>(rng());
    int32_t a1, b1, a2, b2;
    BlowfishKeyPair(key, 16, a1, b1);
    BlowfishKeyPair(key, 16, a2, b2);
    EXPECT_EQ(a1, a2);
    EXPECT_EQ(b1, b2);
    EXPECT_TRUE(a1 >= 0 || a1 == INT32_MIN);
    EXPECT_TRUE(b1 >= 0 || b1 == INT32_MIN);

    BlowfishContext context;
    BlowfishSetKey(context, key, 16);
    uint32_t l = 1, r = 2;
    BlowfishEncryptBlock(context, l, r);
    // Each value must be the enciphered word of (1, 2) with its sign removed, where 0u - l negates
    // modulo 2^32. For l = 0x80000000 the negation is 0x80000000 again, which is why INT32_MIN is
    // allowed above.
    EXPECT_EQ(static_cast<uint32_t>(a1), l >> 31 ? 0u - l : l);
    EXPECT_EQ(static_cast<uint32_t>(b1), r >> 31 ? 0u - r : r);
  }
}

}  // namespace
}  // namespace tovik
