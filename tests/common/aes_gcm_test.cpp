#include "common/aes_gcm.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using common::crypto::Open;
using common::crypto::Seal;
using common::crypto::Stage;

std::string FromHex(std::string_view hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return out;
}

const std::string kKey24 = "0123456789abcdefghijklmn";

TEST(AesGcm, RoundTripsForEveryAesKeySize) {
  const std::string plain = R"({"code":0,"msg":"ok","data":{"access_token":"t"}})";
  for (std::size_t size : {16u, 24u, 32u}) {
    std::string key(size, 'k');
    auto sealed = Seal(key, plain);
    ASSERT_TRUE(sealed) << size << ": " << sealed.error().cause;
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

// Known answers pin the layout nonce | ciphertext | tag, so a file written by
// another GCM implementation with the same key reads back here.
TEST(AesGcm, OpensKnownAnswerVectors) {
  struct Case {
    std::string key_hex, nonce_hex, cipher_hex, tag_hex, plain_hex;
  };
  const Case cases[] = {
      {"00000000000000000000000000000000", "000000000000000000000000",
       "0388dace60b6a392f328c2b971b2fe78", "ab6e47d42cec13bdf53a67b21257bddf",
       "00000000000000000000000000000000"},
      {"000000000000000000000000000000000000000000000000", "000000000000000000000000",
       "98e7247c07f0fe411c267e4384b0f600", "2ff58d80033927ab8ef4d4587514f0fb",
       "00000000000000000000000000000000"},
  };
  for (const auto& c : cases) {
    auto opened = Open(FromHex(c.key_hex), FromHex(c.nonce_hex + c.cipher_hex + c.tag_hex));
    ASSERT_TRUE(opened) << c.key_hex.size() / 2
                        << "-byte key: " << (opened ? "" : opened.error().cause);
    EXPECT_EQ(opened.value(), FromHex(c.plain_hex));
  }
}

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
  flipped[14] ^= 0x01;
  std::string other_key(24, 'z');

  struct Case {
    const char* name;
    std::string key;
    std::string sealed;
    Stage want;
  };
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
    if (!c.key.empty()) {
      EXPECT_EQ(r.error().cause.find(c.key), std::string::npos) << c.name;
    }
  }

  auto bad_seal = Seal("0123456789", plain);
  ASSERT_FALSE(bad_seal);
  EXPECT_EQ(bad_seal.error().stage, Stage::kCipher);
  EXPECT_EQ(bad_seal.error().cause.find("0123456789"), std::string::npos);
}

}  // namespace
