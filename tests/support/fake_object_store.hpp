#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/header_fields.hpp"

namespace testsupport {

// How the store meets the next uploads.
struct StoreBehaviour {
  enum class Kind {
    kAccept,        // reads the whole body, then answers `status` (2xx) and `body`
    kRefuse,        // answers `status` and `body` at once, reading nothing of the body
    kRedirect,      // answers 307 with `location` at once
    kStall,         // reads `after_bytes`, then neither reads nor answers until Release()
    kCloseMidBody,  // reads `after_bytes`, then closes the connection without an answer
    kPause,         // reads `after_bytes`, waits `pause`, then goes on as kAccept
  };
  Kind kind = Kind::kAccept;
  int status = 200;
  std::string body;
  std::string location;
  std::size_t after_bytes = 0;
  std::chrono::milliseconds pause{0};

  static StoreBehaviour Accept(int status = 200, std::string body = "") {
    return {Kind::kAccept, status, std::move(body), "", 0, {}};
  }
  static StoreBehaviour Refuse(int status, std::string body) {
    return {Kind::kRefuse, status, std::move(body), "", 0, {}};
  }
  static StoreBehaviour Redirect(std::string location) {
    return {Kind::kRedirect, 307, "", std::move(location), 0, {}};
  }
  static StoreBehaviour Stall(std::size_t after_bytes) {
    return {Kind::kStall, 0, "", "", after_bytes, {}};
  }
  static StoreBehaviour CloseMidBody(std::size_t after_bytes) {
    return {Kind::kCloseMidBody, 0, "", "", after_bytes, {}};
  }
  static StoreBehaviour Pause(std::size_t after_bytes, std::chrono::milliseconds pause) {
    return {Kind::kPause, 200, "", "", after_bytes, pause};
  }
};

// One request as the store received it. The body is hashed as it arrives,
// never held whole, so a test can send a file of any size.
struct StoredUpload : ReceivedHeaders {
  std::string method;
  std::string target;       // path and query exactly as sent
  std::uint64_t bytes = 0;  // body bytes read
  std::string sha256;       // lower-case hex of those bytes
  bool complete = false;    // the announced Content-Length arrived whole
};

// A pre-signed object store on 127.0.0.1 with an ephemeral port, plain HTTP,
// one thread per connection, "Connection: close" on every answer.
class FakeObjectStore {
 public:
  FakeObjectStore();
  ~FakeObjectStore();
  FakeObjectStore(const FakeObjectStore&) = delete;
  FakeObjectStore& operator=(const FakeObjectStore&) = delete;

  // "http://127.0.0.1:PORT/bucket/<key>?X-Signature=<kSignature>&Expires=…"
  [[nodiscard]] std::string SignedUrl(const std::string& key) const;
  [[nodiscard]] std::string BaseUrl() const;
  [[nodiscard]] int Port() const;
  // The signature every signed address carries, which must never be shown.
  static constexpr const char* kSignature = "sig-5ecret-0f-the-st0re-QXJhYmljYQ";

  void Behave(StoreBehaviour behaviour);
  // Stalled connections read on and end as kAccept would: a client that
  // abandoned its transfer shows as an upload that is not complete. (A
  // stalled peer cannot see the client go: its FIN waits behind the data
  // the store does not read.)
  void Release();
  // Every request received so far, in order of arrival; a request still
  // being read shows what arrived of it.
  [[nodiscard]] std::vector<StoredUpload> Uploads() const;
  // Waits until `count` requests ended (answered, closed or left); false on timeout.
  bool WaitForEnded(std::size_t count, std::chrono::milliseconds timeout) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The SHA-256 of a file's bytes, lower-case hex, read in pieces.
std::string Sha256OfFile(const std::string& path);

}  // namespace testsupport
