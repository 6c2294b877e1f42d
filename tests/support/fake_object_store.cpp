/*
 * Runs a small HTTP server on loopback that records uploads and can misbehave on request. The
 * acceptor gives each connection a thread, which adds a record, copies the current behaviour,
 * reads the header section, then reads, stalls, refuses or answers as that behaviour says. The
 * mutex guards the records, flags and socket list shared with the test's calls; the condition
 * variable announces ended requests, release and shutdown. Behave must come before the connection
 * it is meant for. Accepted descriptors stay open until the destructor has joined the threads.
 */
#include "support/fake_object_store.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace testsupport {
namespace {

struct DigestFree {
  void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
using Digest = std::unique_ptr<EVP_MD_CTX, DigestFree>;

Digest NewDigest() {
  Digest digest(EVP_MD_CTX_new());
  if (!digest || EVP_DigestInit_ex(digest.get(), EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("fake object store: no SHA-256");
  }
  return digest;
}

// Finishes a copy of the context, because finishing ends a digest and Serve may hash more of the
// same body after a pause or stall. SHA-256's 32 bytes become 64 digits; a byte of 10 gives "0a".
std::string HexOf(EVP_MD_CTX* digest) {
  unsigned char sum[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_MD_CTX* copy = EVP_MD_CTX_new();
  EVP_MD_CTX_copy_ex(copy, digest);
  EVP_DigestFinal_ex(copy, sum, &size);
  EVP_MD_CTX_free(copy);
  std::string hex;
  char pair[3];
  for (unsigned int i = 0; i < size; ++i) {
    std::snprintf(pair, sizeof pair, "%02x", sum[i]);
    hex += pair;
  }
  return hex;
}

void SendAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // MSG_NOSIGNAL turns a write to a departed client into an error instead of a SIGPIPE that
    // could end the test process. One send may take only part of the bytes, hence the loop.
    ssize_t sent = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (sent <= 0) return;
    done += static_cast<std::size_t>(sent);
  }
}

std::string Answer(int status, const std::string& body, const std::string& location = "") {
  std::string head = "HTTP/1.1 " + std::to_string(status) + " Fake\r\n";
  if (!location.empty()) head += "Location: " + location + "\r\n";
  head += "Content-Type: application/xml\r\nContent-Length: " + std::to_string(body.size()) +
          "\r\nConnection: close\r\n\r\n";
  return head + body;
}

}  // namespace

struct FakeObjectStore::Impl {
  int listener = -1;
  int port = 0;
  std::thread acceptor;
  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  bool stopping = false;
  bool released = false;  // stalled connections read on
  StoreBehaviour behaviour;
  std::vector<StoredUpload> uploads;
  std::size_t ended = 0;
  std::vector<std::thread> connections;
  std::vector<int> sockets;

  void Accept();
  void Serve(int fd);
  // Reads the header section into `upload`; false when the client left first.
  bool ReadHead(int fd, std::size_t index, std::string& rest);
  // The body read so far: the bytes that came with the header section, then the hash.
  struct Body {
    std::string early;
    Digest digest = NewDigest();
    std::uint64_t bytes = 0;
  };
  void ReadBody(int fd, std::size_t index, Body& body, std::uint64_t limit);
  void Ended() {
    std::lock_guard lock(mutex);
    ++ended;
    changed.notify_all();
  }
};

void FakeObjectStore::Impl::Accept() {
  for (;;) {
    int fd = ::accept(listener, nullptr, nullptr);
    std::lock_guard lock(mutex);
    // Checked under the lock the destructor sets it with: a socket is either listed before the
    // destructor shuts the list down, or closed here.
    if (stopping) {
      if (fd >= 0) ::close(fd);
      return;
    }
    if (fd < 0) continue;
    sockets.push_back(fd);
    connections.emplace_back([this, fd] { Serve(fd); });
  }
}

bool FakeObjectStore::Impl::ReadHead(int fd, std::size_t index, std::string& rest) {
  std::string head;
  char buffer[4096];
  std::size_t end;
  while ((end = head.find("\r\n\r\n")) == std::string::npos) {
    ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    if (got <= 0) return false;
    head.append(buffer, static_cast<std::size_t>(got));
  }
  rest = head.substr(end + 4);
  head.resize(end);
  std::lock_guard lock(mutex);
  // The reference holds only while the lock does, since another connection's emplace_back can move
  // the records; that is why callers pass an index.
  StoredUpload& upload = uploads[index];
  std::size_t line_end = head.find("\r\n");
  const std::string request_line = head.substr(0, line_end);
  upload.method = request_line.substr(0, request_line.find(' '));
  const std::size_t target_at = request_line.find(' ') + 1;
  // In "PUT /bucket/a?x=1 HTTP/1.1" the spaces are at 3 and 17, so the target is the 13 characters
  // from 4.
  upload.target = request_line.substr(target_at, request_line.rfind(' ') - target_at);
  while (line_end != std::string::npos && line_end < head.size()) {
    const std::size_t start = line_end + 2;
    line_end = head.find("\r\n", start);
    const std::string line = head.substr(start, line_end - start);
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(' '));
    upload.headers.emplace_back(line.substr(0, colon), value);
  }
  return true;
}

void FakeObjectStore::Impl::ReadBody(int fd, std::size_t index, Body& body, std::uint64_t limit) {
  std::vector<char> buffer(256 * 1024);
  auto take = [&](const char* data, std::size_t size) {
    size = static_cast<std::size_t>(std::min<std::uint64_t>(size, limit - body.bytes));
    EVP_DigestUpdate(body.digest.get(), data, size);
    body.bytes += size;
  };
  take(body.early.data(), body.early.size());
  body.early.clear();
  while (body.bytes < limit) {
    // `limit` counts from the start of the body, not of this call: with 100 bytes taken and a
    // limit of 1000, recv may take at most 900.
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), limit - body.bytes));
    ssize_t got = ::recv(fd, buffer.data(), want, 0);
    if (got <= 0) break;
    take(buffer.data(), static_cast<std::size_t>(got));
  }
  std::lock_guard lock(mutex);
  uploads[index].bytes = body.bytes;
  uploads[index].sha256 = HexOf(body.digest.get());
}

void FakeObjectStore::Impl::Serve(int fd) {
  std::size_t index;
  StoreBehaviour act;
  {
    // The record exists before any byte is read, so a client that leaves within its header section
    // still shows up. Copying the behaviour keeps a later Behave from changing this request.
    std::lock_guard lock(mutex);
    index = uploads.size();
    uploads.emplace_back();
    act = behaviour;
  }
  Body body;
  if (!ReadHead(fd, index, body.early)) return Ended();
  std::uint64_t announced = 0;
  {
    std::lock_guard lock(mutex);
    const std::string length = uploads[index].Header("Content-Length");
    announced = length.empty() ? 0 : std::stoull(length);
  }
  using Kind = StoreBehaviour::Kind;
  if (act.kind == Kind::kRefuse || act.kind == Kind::kRedirect) {
    SendAll(fd, act.kind == Kind::kRefuse ? Answer(act.status, act.body)
                                          : Answer(307, "", act.location));
    ::shutdown(fd, SHUT_WR);
    return Ended();
  }
  const bool partial = act.kind != Kind::kAccept;
  // Capped by the announced length, or the read would wait for bytes the client does not send:
  // after_bytes 4096 with 1000 announced stops at 1000.
  ReadBody(fd, index, body,
           partial ? std::min<std::uint64_t>(act.after_bytes, announced) : announced);
  if (act.kind == Kind::kPause) {
    std::this_thread::sleep_for(act.pause);
    ReadBody(fd, index, body, announced);
  }
  if (act.kind == Kind::kStall) {
    // Neither reads nor answers until released (then it reads on, to find
    // out whether the client is still sending) or the store goes.
    std::unique_lock lock(mutex);
    // The wait gives up the mutex, so other requests go on. `released` is not reset, so a stall
    // that begins after Release() passes straight through.
    changed.wait(lock, [&] { return released || stopping; });
    if (stopping) {
      lock.unlock();
      return Ended();
    }
    lock.unlock();
    ReadBody(fd, index, body, announced);
  }
  if (act.kind == Kind::kCloseMidBody) {
    ::shutdown(fd, SHUT_RDWR);
    return Ended();
  }
  {
    std::lock_guard lock(mutex);
    uploads[index].complete = uploads[index].bytes == announced;
  }
  SendAll(fd, Answer(act.status, act.body));
  ::shutdown(fd, SHUT_WR);
  Ended();
}

FakeObjectStore::FakeObjectStore() : impl_(std::make_unique<Impl>()) {
  impl_->listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The zeroed address leaves the port at 0, so the kernel picks a free one, which getsockname
  // reads back.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (impl_->listener < 0 ||
      ::bind(impl_->listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(impl_->listener, 16) != 0 ||
      ::getsockname(impl_->listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    throw std::runtime_error("fake object store: cannot listen on 127.0.0.1");
  }
  impl_->port = ntohs(address.sin_port);
  impl_->acceptor = std::thread([this] { impl_->Accept(); });
}

FakeObjectStore::~FakeObjectStore() {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->stopping = true;
    impl_->changed.notify_all();
    for (int fd : impl_->sockets) ::shutdown(fd, SHUT_RDWR);
  }
  ::shutdown(impl_->listener, SHUT_RDWR);
  // Shutting the listener down wakes the blocked accept on Linux. Once the acceptor has ended, no
  // connection thread can be added, so they are joined without the lock, which they need in order
  // to finish.
  impl_->acceptor.join();
  for (std::thread& connection : impl_->connections) connection.join();
  for (int fd : impl_->sockets) ::close(fd);
  ::close(impl_->listener);
}

std::string FakeObjectStore::BaseUrl() const {
  return "http://127.0.0.1:" + std::to_string(impl_->port);
}

int FakeObjectStore::Port() const {
  return impl_->port;
}

std::string FakeObjectStore::SignedUrl(const std::string& key) const {
  return BaseUrl() + "/bucket/" + key + "?X-Signature=" + kSignature + "&Expires=1893456000";
}

void FakeObjectStore::Behave(StoreBehaviour behaviour) {
  std::lock_guard lock(impl_->mutex);
  impl_->behaviour = std::move(behaviour);
}

void FakeObjectStore::Release() {
  std::lock_guard lock(impl_->mutex);
  impl_->released = true;
  impl_->changed.notify_all();
}

std::vector<StoredUpload> FakeObjectStore::Uploads() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->uploads;
}

// The count runs from the store's construction, not from this call: after two ended requests, a
// test waits for 3 to see the next.
bool FakeObjectStore::WaitForEnded(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(impl_->mutex);
  return impl_->changed.wait_for(lock, timeout, [&] { return impl_->ended >= count; });
}

std::string Sha256OfFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  Digest digest = NewDigest();
  std::vector<char> buffer(1 << 20);
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    // gcount keeps stale buffer bytes out of the hash when the last read is short: 1.5 MiB gives
    // 1048576 bytes, then 524288. A file that cannot be opened yields the hash of no bytes.
    EVP_DigestUpdate(digest.get(), buffer.data(), static_cast<std::size_t>(in.gcount()));
  }
  return HexOf(digest.get());
}

}  // namespace testsupport
