/*
 * Checks authenticated encryption through Seal and Open: round trips, fixed known answers, a new
 * nonce for each seal, and refusals. The sealed form is a 12-byte nonce, the ciphertext, then a
 * 16-byte tag, and many of the sizes and offsets below follow from that. The known answers also
 * call the backend directly, because Seal picks its own nonce and cannot give a repeatable result.
 */
#include "common/crypto/aes_gcm.hpp"

#include <gtest/gtest.h>

#include <string>

#include "common/crypto/aes_gcm_backend.hpp"

namespace {

using common::crypto::Open;
using common::crypto::Seal;
using common::crypto::Stage;

// Turns each pair of digits into one byte, so "ab6e" gives 0xab and 0x6e. An odd last digit is
// dropped, and std::stoi throws if a pair does not start with a hex digit.
std::string FromHex(std::string_view hex) {
  std::string out;
  // Written as i + 1 < size because size - 1 would wrap around for an empty string.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return out;
}

// 24 characters, which selects AES-192.
const std::string kKey24 = "0123456789abcdefghijklmn";

TEST(AesGcm, RoundTripsForEveryAesKeySize) {
  const std::string plain = R"({"code":0,"msg":"ok","data":{"access_token":"t"}})";
  for (std::size_t size : {16u, 24u, 32u}) {
    std::string key(size, 'k');
    auto sealed = Seal(key, plain);
    ASSERT_TRUE(sealed) << size << ": " << sealed.error().cause;
    // GCM does not pad, so the growth is exactly 12 bytes of nonce plus 16 of tag.
    EXPECT_EQ(sealed.value().size(), plain.size() + 28) << size;
    EXPECT_EQ(sealed.value().find(plain), std::string::npos) << "plaintext visible in output";
    auto opened = Open(key, sealed.value());
    ASSERT_TRUE(opened) << size << ": " << opened.error().cause;
    EXPECT_EQ(opened.value(), plain);
  }
}

TEST(AesGcm, EmptyPlaintextSealsToNonceAndTag) {
  auto sealed = Seal(kKey24, "");
  ASSERT_TRUE(sealed);
  EXPECT_EQ(sealed.value().size(), 28u);
  auto opened = Open(kKey24, sealed.value());
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened.value(), "");
}

// Known answers pin the layout nonce | ciphertext | tag and the cipher
// itself, so a cache file written by one crypto backend (OpenSSL on Linux,
// libgcrypt on Windows) opens with the other: every build runs this table.
TEST(AesGcm, KnownVectorsSealAndOpenAlike) {
  struct Case {
    const char* name;
    std::string key, nonce_hex, cipher_hex, tag_hex, plain;
  };
  const std::string zeros16(16, '\0');
  const Case cases[] = {
      {"AES-128, empty", std::string(16, '\0'), "000000000000000000000000", "",
       "58e2fccefa7e3061367f1d57a4e7455a", ""},
      {"AES-128", std::string(16, '\0'), "000000000000000000000000",
       "0388dace60b6a392f328c2b971b2fe78", "ab6e47d42cec13bdf53a67b21257bddf", zeros16},
      {"AES-192", std::string(24, '\0'), "000000000000000000000000",
       "98e7247c07f0fe411c267e4384b0f600", "2ff58d80033927ab8ef4d4587514f0fb", zeros16},
      {"AES-256", std::string(32, '\0'), "000000000000000000000000",
       "cea7403d4d606b6e074ec5d3baf39d18", "d0d1c8a799996bf0265b98b5d48ab919", zeros16},
      {"token cache file", kKey24, "cafebabefacedbaddecaf888",
       "f262b3e6c4905498644cc40e1885ea1c68b15d8ec18e491df65cbc68590c8b49e23a21519223ce7dffb6b8"
       "3cc908cf902314795226f848fc6ef8f6cfe14b2a46e2d10d34a053ad0946cc",
       "468040d7edc8afaa3853a6bcb6b4d2ff",
       R"({"code":0,"msg":"ok","data":{"access_token":"tok","expire_in":4102444800}})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string nonce = FromHex(c.nonce_hex);
    // Open expects the nonce in front of the ciphertext and tag.
    auto opened = Open(c.key, nonce + FromHex(c.cipher_hex + c.tag_hex));
    ASSERT_TRUE(opened) << opened.error().cause;
    EXPECT_EQ(opened.value(), c.plain);

    // SealRaw takes the nonce from the caller and returns only ciphertext and tag, so the expected
    // value leaves the nonce out.
    auto sealed = common::crypto::backend::SealRaw(c.key, nonce, c.plain);
    ASSERT_TRUE(sealed) << sealed.error().cause;
    EXPECT_EQ(sealed.value(), FromHex(c.cipher_hex + c.tag_hex));
  }
}

// Repeating a nonce under one key breaks GCM, so equal plaintexts must still differ in their first
// 12 bytes.
TEST(AesGcm, EachSealDrawsItsOwnNonce) {
  auto a = Seal(kKey24, "same reply");
  auto b = Seal(kKey24, "same reply");
  ASSERT_TRUE(a && b);
  EXPECT_NE(a.value().substr(0, 12), b.value().substr(0, 12));
  EXPECT_NE(a.value(), b.value());
}

TEST(AesGcm, RefusalsNameTheirStageWithoutLeakingSecrets) {
  const std::string plain = "secret-token-reply";
  auto good = Seal(kKey24, plain);
  ASSERT_TRUE(good);
  std::string flipped = good.value();
  // Offset 14 is past the 12-byte nonce, so this flips one bit in the third ciphertext byte.
  flipped[14] ^= 0x01;
  std::string other_key(24, 'z');

  struct Case {
    const char* name;
    std::string key;
    std::string sealed;
    Stage want;
  };
  // The stage shows how far Open got. A bad key length fails at kCipher although the data is good,
  // and 5 bytes cannot fill the nonce. With 12 bytes the nonce is complete but nothing follows;
  // with 20 only 8 bytes follow, too few for a tag, so both fail at kOpen.
  const Case cases[] = {
      {"key of 5 bytes", "short", good.value(), Stage::kCipher},
      {"empty key", "", good.value(), Stage::kCipher},
      {"5-byte file", kKey24, good.value().substr(0, 5), Stage::kNonce},
      {"nonce only", kKey24, good.value().substr(0, 12), Stage::kOpen},
      {"20-byte file", kKey24, good.value().substr(0, 20), Stage::kOpen},
      {"altered ciphertext", kKey24, flipped, Stage::kOpen},
      {"other key", other_key, good.value(), Stage::kOpen},
      {"truncated tag", kKey24, good.value().substr(0, good.value().size() - 1), Stage::kOpen},
  };
  for (const auto& c : cases) {
    auto r = Open(c.key, c.sealed);
    ASSERT_FALSE(r) << c.name << ": plaintext handed out";
    EXPECT_EQ(r.error().stage, c.want) << c.name;
    EXPECT_FALSE(r.error().cause.empty()) << c.name;
    EXPECT_EQ(r.error().cause.find(plain), std::string::npos) << c.name;
    // Searching for an empty string succeeds at position 0, so this check would fail for an empty
    // key whatever the message said.
    if (!c.key.empty()) {
      EXPECT_EQ(r.error().cause.find(c.key), std::string::npos) << c.name;
    }
  }

  // Seal must refuse a 10-byte key at the same stage, also without quoting it.
  auto bad_seal = Seal("0123456789", plain);
  ASSERT_FALSE(bad_seal);
  EXPECT_EQ(bad_seal.error().stage, Stage::kCipher);
  EXPECT_EQ(bad_seal.error().cause.find("0123456789"), std::string::npos);
}

}  // namespace
