#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "common/http_request.hpp"
#include "context/call_context.hpp"
#include "model/record.hpp"

namespace service {

// Reply bytes exactly as received, and the error (whose text may be empty:
// a failure code with an empty "msg").
struct ApiResult {
  std::string body;
  std::optional<std::string> error;

  explicit operator bool() const { return !error.has_value(); }
};

struct GetAccessTokenData {
  std::string AccessToken;   // "access_token"
  std::int64_t ExpireIn = 0; // "expire_in", seconds since the Unix epoch
};

struct TokenResult {
  std::string body;
  GetAccessTokenData data;
  std::optional<std::string> error;

  explicit operator bool() const { return !error.has_value(); }
};

// Parameter map of one call: a JSON object, or nullptr for "no map".
using Params = const nlohmann::json*;

// Everything one open API call needs; built per tool call and dropped with it.
class OrvaneOpenApiService {
 public:
  orvane::CallContext ctx;
  std::string Host;
  std::string AppId;
  std::string AppSecretKey;
  std::string AccessToken;
  std::int64_t ExpireIn = 0;
  std::string SourceDir;

  // Taken from the start-up settings at construction; tests may change them.
  common::HttpOptions http;
  std::string cache_key;

  ApiResult Request(const std::string& method, const std::string& path, Params params,
                    const model::FieldType* target);
  static std::string ParseParam(Params params);

  // Access token: cache file first, token endpoint when needed.
  TokenResult GetAccessTokenStdio();

  // Account
  ApiResult GetUserInfo();
  ApiResult GetUserDuration();
  ApiResult GetFontList();
  // Speech synthesis
  ApiResult CreateAudioTask(Params params);
  ApiResult GetAudioTaskState(Params params);
  // Voices
  ApiResult ListCommonAudioMan(Params params);
  ApiResult CreateCustomisedAudioMan(Params params);
  ApiResult DeleteCustomisedAudioMan(Params params);
  ApiResult GetCustomisedAudioMan(Params params);
  ApiResult ListCustomisedAudioMan(Params params);
  // Digital persons
  ApiResult ListCommonDigitalPerson(Params params);
  ApiResult CreateCustomisedPerson(Params params);
  ApiResult DeleteCustomisedPerson(Params params);
  ApiResult GetCustomisedPerson(Params params);
  ApiResult ListCustomisedPerson(Params params);
  // Files
  ApiResult CreateUploadUrl(Params params);
  ApiResult GetFileList(Params params);
  ApiResult DeleteFile(Params params);
  // Videos
  ApiResult CreateVideo(Params params);
  ApiResult DeleteVideo(Params params);
  ApiResult GetVideo(Params params);
  ApiResult VideoList(Params params);

 private:
  TokenResult getAccessToken();
  std::optional<std::string> saveAccessToken(const std::string& reply);
  TokenResult readAccessToken();
};

// Reads "appId", "appSecret", "sourceDir" and "access_token" from the context.
// Never fails, performs no I/O.
OrvaneOpenApiService NewOrvaneOpenApiService(const orvane::CallContext& ctx, std::string host);

}  // namespace service
