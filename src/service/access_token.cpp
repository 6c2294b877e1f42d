#include <chrono>
#include <cstdint>
#include <string>

#include "common/aes_gcm.hpp"
#include "common/path.hpp"
#include "model/account.hpp"
#include "model/record.hpp"
#include "platform/platform.hpp"
#include "service/open_api_service.hpp"
#include "service/response.hpp"

namespace service {
namespace {

constexpr const char* kCacheFileName = "access_token.json";
// A cached token is renewed this long before its expiry, so no call goes out
// with a token that runs out while the request is on its way.
constexpr std::int64_t kRenewMarginSeconds = 300;

// The members of a token reply's "data" that hold what the record expects;
// anything else leaves the field empty.
GetAccessTokenData TokenFields(const std::optional<nlohmann::json>& data) {
  GetAccessTokenData out;
  if (!data.has_value()) return out;
  if (const auto* token = model::FindMember(*data, "access_token");
      token != nullptr && token->is_string()) {
    out.AccessToken = token->get<std::string>();
  }
  if (const auto* expire = model::FindMember(*data, "expire_in");
      expire != nullptr && model::Check(*expire, model::Integer()) && !expire->is_null()) {
    out.ExpireIn = expire->get<std::int64_t>();
  }
  return out;
}

std::string CachePath(const std::string& source_dir) {
  return common::JoinPath(source_dir, kCacheFileName);
}

std::string CryptoMessage(const common::crypto::CryptoError& error) {
  using common::crypto::Stage;
  switch (error.stage) {
    case Stage::kCipher:
      return "创建 AES cipher 失败：" + error.cause;
    case Stage::kGcm:
      return "创建 GCM 失败：" + error.cause;
    case Stage::kNonce:
      return "加密数据不完整，缺少 nonce";
    case Stage::kOpen:
      return "解密失败：" + error.cause;
    case Stage::kRandom:
      return "生成 nonce 失败：" + error.cause;
  }
  return {};
}

TokenResult Failed(std::string error) {
  return TokenResult{{}, {}, std::move(error)};
}

// The cache read, with the one fact its caller needs beside the error: that
// there simply is no file yet.
struct CacheRead {
  TokenResult result;
  bool not_found = false;
};

CacheRead ReadCache(const std::string& source_dir, const std::string& key) {
  platform::FileRead file = platform::ReadFile(CachePath(source_dir));
  if (file.error) return CacheRead{Failed(*file.error), file.not_found};
  common::crypto::CryptoResult opened = common::crypto::Open(key, file.bytes);
  if (!opened) return CacheRead{Failed(CryptoMessage(opened.error()))};
  base::Result<BaseResp> envelope = BaseResp::Read(opened.value());
  if (!envelope) return CacheRead{Failed("解析 JSON 数据失败：" + envelope.error())};
  const model::FieldType target = model::RecordOf(model::GetAccessTokenData());
  if (base::Status fits = envelope.value().ParseData(&target); !fits) {
    return CacheRead{Failed("解析数据字段失败：" + fits.error())};
  }
  return CacheRead{
      TokenResult{std::move(opened).value(), TokenFields(envelope.value().Data), std::nullopt}};
}

std::int64_t NowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

TokenResult OrvaneOpenApiService::GetAccessTokenStdio() {
  CacheRead cached = ReadCache(SourceDir, CacheKey);
  if (cached.result.error.has_value() && !cached.not_found) return Failed(*cached.result.error);
  if (!cached.result.error.has_value()) {
    const GetAccessTokenData& data = cached.result.data;
    if (!data.AccessToken.empty() && NowSeconds() + kRenewMarginSeconds < data.ExpireIn) {
      AccessToken = data.AccessToken;
      return std::move(cached.result);
    }
  }
  TokenResult fetched = getAccessToken();
  if (fetched.error.has_value()) return fetched;
  AccessToken = fetched.data.AccessToken;
  fetched.error = saveAccessToken(fetched.body);
  return fetched;
}

TokenResult OrvaneOpenApiService::getAccessToken() {
  const nlohmann::json params = {{"app_id", AppId}, {"secret_key", AppSecretKey}};
  ApiResult reply = Request(endpoints::kAccessToken, &params);
  TokenResult out{std::move(reply.body), {}, std::move(reply.error)};
  if (base::Result<BaseResp> envelope = BaseResp::Read(out.body)) {
    out.data = TokenFields(envelope.value().Data);
  }
  return out;
}

std::optional<std::string> OrvaneOpenApiService::saveAccessToken(const std::string& reply) {
  common::crypto::CryptoResult sealed = common::crypto::Seal(CacheKey, reply);
  if (!sealed) return CryptoMessage(sealed.error());
  if (auto err = platform::WriteFileAtomically(CachePath(SourceDir), sealed.value())) {
    return "保存 token 文件失败，请检查是否填写了 SOURCE_DIR 字段：" + *err;
  }
  return std::nullopt;
}

}  // namespace service
