#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/header_fields.hpp"

namespace testsupport {

// One canned reply of the fake open API.
struct FakeReply {
  int status = 200;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;  // sent as written
  bool brotli = false;                 // compress body and send "Content-Encoding: br"
  std::chrono::milliseconds delay{0};  // before the reply headers
  // Announce the whole body's length but drop the connection after this many
  // bytes of it (after compression), to play a reply cut off mid-body.
  std::optional<std::size_t> drop_after;
  // With drop_after: end the connection with a TCP reset (closed under
  // SO_LINGER {1, 0}) instead of an orderly close, as a peer that crashed.
  bool reset = false;
  // Instead of `body`: zeros, `announced` bytes of them under that Content-Length,
  // or, when `endless`, chunks of them until the client goes away.
  std::optional<std::size_t> announced;
  bool endless = false;
  // Send the body one byte per interval (after compression).
  std::chrono::milliseconds drip{0};
  // Called for each request answered, before the delay, to make that one's
  // reply from the rest (an endpoint issuing a new token per request). It
  // runs on the fake's threads, several at once.
  std::function<void(FakeReply&)> per_request;
};

// A small Brotli stream that decodes to `decoded_size` zero bytes.
std::string BrotliBomb(std::size_t decoded_size);

// A plain reply carrying `body` as it stands.
FakeReply Answer(std::string body, int status = 200);

// One request as the fake received it.
struct RecordedRequest : ReceivedHeaders {
  std::string method;
  std::string path;    // without query
  std::string target;  // path and query exactly as sent, e.g. "/open/v1/user_info?"
  std::string query;   // text after the first "?", "" when none
  std::string body;
  int remote_port = -1;  // distinct per TCP connection
};

// The open API on 127.0.0.1 with an ephemeral port, over HTTP or HTTPS (a
// throw-away CA and server certificate made at construction). Replies are
// set per method and path; unknown paths get 404 with an HTML page.
class FakeOpenApi {
 public:
  enum class Scheme { kHttp, kHttps };
  explicit FakeOpenApi(Scheme scheme = Scheme::kHttp);
  ~FakeOpenApi();
  FakeOpenApi(const FakeOpenApi&) = delete;
  FakeOpenApi& operator=(const FakeOpenApi&) = delete;

  [[nodiscard]] std::string BaseUrl() const;  // "http://127.0.0.1:PORT"
  [[nodiscard]] int Port() const;
  // Path of a PEM file holding the throw-away CA (HTTPS only; "" for HTTP).
  [[nodiscard]] std::string CaFile() const;

  void Reply(const std::string& method, const std::string& path, FakeReply reply);
  // The reply to each request of `method path` made when it comes, from what
  // was received (see fake_jobs.hpp); replaces a fixed reply of the same path.
  using Replier = std::function<FakeReply(const RecordedRequest&)>;
  void ReplyBy(const std::string& method, const std::string& path, Replier replier);
  // Queues a reply for the route (a replier of its own): each request takes
  // the next queued one, and the last stays for every request after it.
  void ReplyInTurn(const std::string& method, const std::string& path, FakeReply reply);
  // Serves the files of `directory` under the address prefix `prefix` (e.g.
  // "/media"), ranges included, as a storage host serves media.
  void ServeFiles(const std::string& prefix, const std::string& directory);
  // A 200 reply {"code":0,"msg":"ok","data":{"access_token":token,"expire_in":expire_in}}
  // on POST /open/v1/access_token.
  void ReplyToken(const std::string& token, long long expire_in);

  [[nodiscard]] std::vector<RecordedRequest> Requests() const;
  [[nodiscard]] std::vector<RecordedRequest> RequestsTo(const std::string& path) const;
  void ClearRequests();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace testsupport
