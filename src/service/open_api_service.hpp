#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "common/http/request.hpp"
#include "context/call_context.hpp"
#include "service/endpoints.hpp"

namespace service {

// Reply bytes exactly as received, and the error (whose text may be empty:
// a failure code with an empty "msg").
struct ApiResult {
  std::string body;
  std::optional<std::string> error;

  explicit operator bool() const { return !error.has_value(); }
};

struct GetAccessTokenData {
  std::string AccessToken;    // "access_token"
  std::int64_t ExpireIn = 0;  // "expire_in", seconds since the Unix epoch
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
  common::http::HttpOptions Http;
  std::string CacheKey;
  // How long a renewal waits for another server of the same directory that
  // renews; past it this one renews on its own. Far below the request time
  // limit, so a stuck holder delays a call but never fails it.
  std::chrono::milliseconds RenewalWait{10000};

  // One call of `endpoint`; `params` is dropped when the endpoint takes no arguments.
  ApiResult Request(const Endpoint& endpoint, Params params);
  static std::string ParseParam(Params params);

  // Access token: cache file first, token endpoint when needed.
  TokenResult GetAccessTokenStdio();

  // Account
  ApiResult GetUserInfo() { return Request(endpoints::kUserInfo, nullptr); }
  ApiResult GetUserDuration() { return Request(endpoints::kUserDuration, nullptr); }
  ApiResult GetFontList() { return Request(endpoints::kFontList, nullptr); }
  // Speech synthesis
  ApiResult CreateAudioTask(Params p) { return Request(endpoints::kCreateAudioTask, p); }
  ApiResult GetAudioTaskState(Params p) { return Request(endpoints::kAudioTaskState, p); }
  // Voices
  ApiResult ListCommonAudioMan(Params p) { return Request(endpoints::kListCommonAudio, p); }
  ApiResult CreateCustomisedAudioMan(Params p) {
    return Request(endpoints::kCreateCustomisedAudio, p);
  }
  ApiResult DeleteCustomisedAudioMan(Params p) {
    return Request(endpoints::kDeleteCustomisedAudio, p);
  }
  ApiResult GetCustomisedAudioMan(Params p) { return Request(endpoints::kCustomisedAudio, p); }
  ApiResult ListCustomisedAudioMan(Params p) { return Request(endpoints::kListCustomisedAudio, p); }
  // Digital persons
  ApiResult ListCommonDigitalPerson(Params p) { return Request(endpoints::kListCommonDp, p); }
  ApiResult CreateCustomisedPerson(Params p) {
    return Request(endpoints::kCreateCustomisedPerson, p);
  }
  ApiResult DeleteCustomisedPerson(Params p) {
    return Request(endpoints::kDeleteCustomisedPerson, p);
  }
  ApiResult GetCustomisedPerson(Params p) { return Request(endpoints::kCustomisedPerson, p); }
  ApiResult ListCustomisedPerson(Params p) { return Request(endpoints::kListCustomisedPerson, p); }
  // Files
  ApiResult CreateUploadUrl(Params p) { return Request(endpoints::kCreateUploadUrl, p); }
  ApiResult GetFileList(Params p) { return Request(endpoints::kFileList, p); }
  ApiResult DeleteFile(Params p) { return Request(endpoints::kDeleteFile, p); }
  // Videos
  ApiResult CreateVideo(Params p) { return Request(endpoints::kCreateVideo, p); }
  ApiResult DeleteVideo(Params p) { return Request(endpoints::kDeleteVideo, p); }
  ApiResult GetVideo(Params p) { return Request(endpoints::kVideo, p); }
  ApiResult VideoList(Params p) { return Request(endpoints::kVideoList, p); }

 private:
  TokenResult getAccessToken();
  std::optional<std::string> saveAccessToken(const std::string& reply);
};

// Reads "appId", "appSecret", "sourceDir" and "access_token" from the context.
// Never fails, performs no I/O.
OrvaneOpenApiService NewOrvaneOpenApiService(const orvane::CallContext& ctx, std::string host);

}  // namespace service
