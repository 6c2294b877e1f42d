#include "support/fake_open_api.hpp"

#include <arpa/inet.h>
#include <brotli/encode.h>
#include <dirent.h>
#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/ecdsa.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <nlohmann/json.hpp>

#include "support/portable.hpp"

namespace testsupport {
namespace {

std::string BrotliCompress(const std::string& input) {
  std::string out(BrotliEncoderMaxCompressedSize(input.size()) + 16, '\0');
  size_t size = out.size();
  if (!BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                             input.size(), reinterpret_cast<const uint8_t*>(input.data()), &size,
                             reinterpret_cast<uint8_t*>(out.data()))) {
    throw std::runtime_error("fake open API: brotli compression failed");
  }
  out.resize(size);
  return out;
}

// ---- Throw-away PKI -------------------------------------------------------

struct X509Free {
  void operator()(X509* x) const { X509_free(x); }
};
struct PkeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct BioFree {
  void operator()(BIO* b) const { BIO_free(b); }
};
using X509Ptr = std::unique_ptr<X509, X509Free>;
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("fake open API: ") + what);
}

PkeyPtr NewP256Key() {
  PkeyPtr key(EVP_EC_gen("P-256"));
  Check(key != nullptr, "EC key generation failed");
  return key;
}

void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  Check(ext != nullptr, "certificate extension rejected");
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

X509Ptr NewCertificate(const char* common_name, EVP_PKEY* key, long serial) {
  X509Ptr cert(X509_new());
  Check(cert != nullptr, "X509_new failed");
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
  // Backdated a little so that a clock a few seconds apart does not matter.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 7L * 24 * 3600);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(common_name), -1, -1, 0);
  return cert;
}

// Signs `cert` with `key` until both halves of the ECDSA signature take their
// full 32 bytes. One signature in about 128 has a shorter half, and a TLS
// stack that converts the encoding to fixed-width halves carelessly (wine's
// Schannel refused such a chain once here) would fail a test by chance.
void SignFullWidth(X509* cert, EVP_PKEY* key, const char* what) {
  for (int attempt = 0; attempt < 64; ++attempt) {
    Check(X509_sign(cert, key, EVP_sha256()) > 0, what);
    const ASN1_BIT_STRING* signature = nullptr;
    X509_get0_signature(&signature, nullptr, cert);
    const unsigned char* der = ASN1_STRING_get0_data(signature);
    ECDSA_SIG* halves = d2i_ECDSA_SIG(nullptr, &der, ASN1_STRING_length(signature));
    Check(halves != nullptr, what);
    const bool full = BN_num_bytes(ECDSA_SIG_get0_r(halves)) == 32 &&
                      BN_num_bytes(ECDSA_SIG_get0_s(halves)) == 32;
    ECDSA_SIG_free(halves);
    if (full) return;
  }
  Check(false, what);
}

struct Pki {
  X509Ptr leaf;
  PkeyPtr leaf_key;
  std::string ca_pem;
};

Pki MakePki() {
  PkeyPtr ca_key = NewP256Key();
  // Each fake's CA has a name of its own: a client trusting two fakes at
  // once (the open API and a store) must not take one's CA for the other's
  // issuer, as Schannel can when it matches issuers by name.
  static std::atomic<int> made{0};
  const std::string ca_name =
      "fake open API test CA " + std::to_string(getpid()) + "-" + std::to_string(made.fetch_add(1));
  X509Ptr ca = NewCertificate(ca_name.c_str(), ca_key.get(), 1);
  X509_set_issuer_name(ca.get(), X509_get_subject_name(ca.get()));
  AddExtension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE");
  AddExtension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
  AddExtension(ca.get(), ca.get(), NID_subject_key_identifier, "hash");
  AddExtension(ca.get(), ca.get(), NID_authority_key_identifier, "keyid:always");
  SignFullWidth(ca.get(), ca_key.get(), "signing the CA failed");

  Pki pki;
  pki.leaf_key = NewP256Key();
  pki.leaf = NewCertificate("127.0.0.1", pki.leaf_key.get(), 2);
  X509_set_issuer_name(pki.leaf.get(), X509_get_subject_name(ca.get()));
  AddExtension(pki.leaf.get(), ca.get(), NID_basic_constraints, "critical,CA:FALSE");
  AddExtension(pki.leaf.get(), ca.get(), NID_key_usage, "critical,digitalSignature");
  AddExtension(pki.leaf.get(), ca.get(), NID_ext_key_usage, "serverAuth");
  // The .orvane.test names are the ones the release binaries' empty-root test
  // resolves through /etc/hosts and a name server of its own.
  AddExtension(pki.leaf.get(), ca.get(), NID_subject_alt_name,
               "IP:127.0.0.1,DNS:localhost,DNS:*.orvane.test");
  AddExtension(pki.leaf.get(), ca.get(), NID_subject_key_identifier, "hash");
  AddExtension(pki.leaf.get(), ca.get(), NID_authority_key_identifier, "keyid:always");
  SignFullWidth(pki.leaf.get(), ca_key.get(), "signing the leaf failed");

  std::unique_ptr<BIO, BioFree> bio(BIO_new(BIO_s_mem()));
  Check(bio && PEM_write_bio_X509(bio.get(), ca.get()) == 1, "writing the CA PEM failed");
  char* data = nullptr;
  long size = BIO_get_mem_data(bio.get(), &data);
  pki.ca_pem.assign(data, static_cast<size_t>(size));
  return pki;
}

std::string WriteTempFile(const std::string& contents) {
  std::string path =
      (std::filesystem::temp_directory_path() / "fake-open-api-ca-XXXXXX.pem").string();
  int fd = mkstemps(path.data(), 4);
  Check(fd >= 0, "cannot create the CA file");
  bool ok = write(fd, contents.data(), contents.size()) == static_cast<ssize_t>(contents.size());
  close(fd);
  Check(ok, "cannot write the CA file");
  return path;
}

// cpp-httplib does not hand its sockets to handlers. This process's accepted
// connections are found as its sockets whose local port is ours and that
// have a peer (the listening socket has none); `act` gets each descriptor and
// the peer's port.
template <typename Act>
void ForEachAcceptedConnection(int port, Act act) {
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) return;
  while (dirent* entry = readdir(dir)) {
    char* end = nullptr;
    long fd = std::strtol(entry->d_name, &end, 10);
    if (end == entry->d_name || *end != '\0' || fd == dirfd(dir)) continue;
    sockaddr_in local{};
    socklen_t length = sizeof local;
    if (getsockname(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&local), &length) != 0 ||
        local.sin_family != AF_INET || ntohs(local.sin_port) != port) {
      continue;
    }
    sockaddr_in peer{};
    length = sizeof peer;
    if (getpeername(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&peer), &length) == 0) {
      act(static_cast<int>(fd), static_cast<int>(ntohs(peer.sin_port)));
    }
  }
  closedir(dir);
}

// The server's worker threads sit in keep-alive waits of several seconds on
// idle connections that our process-wide client cache holds open; stopping
// would wait them out. Shutting those accepted sockets down ends the waits at
// once.
void ShutDownAcceptedConnections(int port) {
  ForEachAcceptedConnection(port, [](int fd, int) { shutdown(fd, SHUT_RDWR); });
}

// Closes the connection from `peer_port` with SO_LINGER {1, 0}, so the peer
// gets a reset rather than the end of the stream. cpp-httplib still owns the
// descriptor and shuts it down and closes it later; the null device takes
// its number in the same step, so those calls touch no other socket and the
// reset is not preceded by an orderly shutdown.
void ResetConnection(int port, int peer_port) {
  const int placeholder = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (placeholder < 0) return;
  ForEachAcceptedConnection(port, [&](int fd, int peer) {
    if (peer != peer_port) return;
    const linger abort_on_close{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort_on_close, sizeof abort_on_close);
    dup2(placeholder, fd);
  });
  close(placeholder);
}

constexpr const char* kNotFoundPage =
    "<!DOCTYPE html>\n<html><head><title>404 Not Found</title></head>"
    "<body><h1>404 Not Found</h1></body></html>\n";

}  // namespace

struct FakeOpenApi::Impl {
  Scheme scheme = Scheme::kHttp;
  std::unique_ptr<httplib::Server> server;
  std::thread thread;
  int port = -1;
  std::string ca_file;

  mutable std::mutex mutex;
  std::condition_variable stopping_changed;
  bool stopping = false;
  std::map<std::pair<std::string, std::string>, FakeReply> replies;
  std::map<std::pair<std::string, std::string>, Replier> repliers;
  std::map<std::pair<std::string, std::string>, std::vector<FakeReply>> in_turn;  // ReplyInTurn's
  std::vector<RecordedRequest> requests;

  void Handle(const httplib::Request& request, httplib::Response& response);
  std::optional<FakeReply> Record(const httplib::Request& request);
  // False when the server stops during the wait.
  bool Wait(std::chrono::milliseconds delay);
  void Send(const FakeReply& reply, int peer_port, httplib::Response& response);
  // Ends a reply mid-body; false, which makes cpp-httplib drop the connection.
  bool CutBody(bool reset, int peer_port);
  void SendZeros(const FakeReply& reply, const std::string& content_type,
                 httplib::Response& response);
};

std::optional<FakeReply> FakeOpenApi::Impl::Record(const httplib::Request& request) {
  RecordedRequest record;
  record.method = request.method;
  record.path = request.path;
  record.target = request.target;
  auto question = request.target.find('?');
  record.query = question == std::string::npos ? "" : request.target.substr(question + 1);
  record.headers.assign(request.headers.begin(), request.headers.end());
  record.body = request.body;
  record.remote_port = request.remote_port;

  std::unique_lock lock(mutex);
  if (auto by = repliers.find({request.method, request.path}); by != repliers.end()) {
    Replier replier = by->second;
    requests.push_back(record);
    lock.unlock();
    return replier(record);
  }
  requests.push_back(std::move(record));
  auto found = replies.find({request.method, request.path});
  if (found == replies.end() && request.method == "HEAD")
    found = replies.find({"GET", request.path});
  if (found == replies.end()) return std::nullopt;
  return found->second;
}

bool FakeOpenApi::Impl::Wait(std::chrono::milliseconds delay) {
  std::unique_lock lock(mutex);
  return !stopping_changed.wait_for(lock, delay, [this] { return stopping; });
}

void FakeOpenApi::Impl::SendZeros(const FakeReply& reply, const std::string& content_type,
                                  httplib::Response& response) {
  static const std::string kZeros(64 * 1024, '\0');
  if (reply.endless) {
    response.set_chunked_content_provider(content_type, [this](size_t, httplib::DataSink& sink) {
      return Wait(std::chrono::milliseconds(0)) && sink.write(kZeros.data(), kZeros.size());
    });
    return;
  }
  response.set_content_provider(*reply.announced, content_type,
                                [this](size_t offset, size_t length, httplib::DataSink& sink) {
                                  (void)offset;
                                  return Wait(std::chrono::milliseconds(0)) &&
                                         sink.write(kZeros.data(), std::min(length, kZeros.size()));
                                });
}

void FakeOpenApi::Impl::Send(const FakeReply& reply, int peer_port, httplib::Response& response) {
  response.status = reply.status;
  std::string content_type = "application/json";
  for (const auto& [name, value] : reply.headers) {
    if (EqualsIgnoreCase(name, "Content-Type")) {
      content_type = value;
    } else {
      response.set_header(name, value);
    }
  }
  if (reply.endless || reply.announced) {
    SendZeros(reply, content_type, response);
    return;
  }
  std::string body = reply.body;
  if (reply.brotli) {
    body = BrotliCompress(body);
    response.set_header("Content-Encoding", "br");
  }
  if (!reply.drop_after && reply.drip.count() == 0) {
    response.set_content(body, content_type);
    return;
  }
  auto shared = std::make_shared<std::string>(std::move(body));
  size_t cut = std::min(reply.drop_after.value_or(shared->size()), shared->size());
  const std::chrono::milliseconds drip = reply.drip;
  const bool reset = reply.reset;
  auto provide = [this, shared, cut, drip, reset, peer_port](size_t offset, size_t length,
                                                             httplib::DataSink& sink) {
    if (offset >= cut) return CutBody(reset, peer_port);
    if (drip.count() > 0) return Wait(drip) && sink.write(shared->data() + offset, 1);
    return sink.write(shared->data() + offset, std::min(length, cut - offset));
  };
  response.set_content_provider(shared->size(), content_type, std::move(provide));
}

bool FakeOpenApi::Impl::CutBody(bool reset, int peer_port) {
  // Time for the client to take in what was sent, so that the reset meets
  // it mid-body rather than discarding the bytes sent.
  if (reset && Wait(std::chrono::milliseconds(200))) ResetConnection(port, peer_port);
  return false;
}

void FakeOpenApi::Impl::Handle(const httplib::Request& request, httplib::Response& response) {
  std::optional<FakeReply> reply = Record(request);
  if (!reply) {
    response.status = 404;
    response.set_content(kNotFoundPage, "text/html; charset=utf-8");
    return;
  }
  if (reply->per_request) reply->per_request(*reply);
  if (reply->delay.count() > 0 && !Wait(reply->delay)) {
    response.status = 503;
    return;
  }
  Send(*reply, request.remote_port, response);
}

FakeOpenApi::FakeOpenApi(Scheme scheme) : impl_(std::make_unique<Impl>()) {
  impl_->scheme = scheme;
  if (scheme == Scheme::kHttps) {
    Pki pki = MakePki();
    impl_->ca_file = WriteTempFile(pki.ca_pem);
    impl_->server = std::make_unique<httplib::SSLServer>(pki.leaf.get(), pki.leaf_key.get());
  } else {
    impl_->server = std::make_unique<httplib::Server>();
  }
  Check(impl_->server->is_valid(), "the server could not be set up");

  Impl* impl = impl_.get();
  auto handler = [impl](const httplib::Request& request, httplib::Response& response) {
    impl->Handle(request, response);
  };
  httplib::Server& server = *impl_->server;
  server.Get(".*", handler);
  server.Post(".*", handler);
  server.Put(".*", handler);
  server.Patch(".*", handler);
  server.Delete(".*", handler);
  server.Options(".*", handler);
  // Many calls of one test may share a kept connection.
  server.set_keep_alive_max_count(1000);
  // Headers and body go out in separate writes; without this the body waits
  // for the client's delayed acknowledgement, some 40 ms a reply.
  server.set_tcp_nodelay(true);

  impl_->port = server.bind_to_any_port("127.0.0.1");
  Check(impl_->port > 0, "cannot listen on 127.0.0.1");
  impl_->thread = std::thread([&server] { server.listen_after_bind(); });
  // stop() does nothing before the accept loop runs, which would leave the
  // destructor waiting forever on a server stopped right after it started.
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeOpenApi::~FakeOpenApi() {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->stopping = true;
  }
  impl_->stopping_changed.notify_all();
  impl_->server->stop();
  ShutDownAcceptedConnections(impl_->port);
  if (impl_->thread.joinable()) impl_->thread.join();
  impl_->server.reset();
  if (!impl_->ca_file.empty()) std::remove(impl_->ca_file.c_str());
}

std::string FakeOpenApi::BaseUrl() const {
  // Schannel under wine fails the name check for an address given as an IP
  // when a CA file is set; the certificate names localhost too.
  const bool https = impl_->scheme == Scheme::kHttps;
  const char* host = https && UnderWine() ? "localhost" : "127.0.0.1";
  return std::string(https ? "https" : "http") + "://" + host + ":" + std::to_string(impl_->port);
}

int FakeOpenApi::Port() const {
  return impl_->port;
}

std::string FakeOpenApi::CaFile() const {
  return impl_->ca_file;
}

void FakeOpenApi::Reply(const std::string& method, const std::string& path, FakeReply reply) {
  std::lock_guard lock(impl_->mutex);
  impl_->repliers.erase({method, path});
  impl_->replies[{method, path}] = std::move(reply);
}

void FakeOpenApi::ReplyBy(const std::string& method, const std::string& path, Replier replier) {
  std::lock_guard lock(impl_->mutex);
  impl_->replies.erase({method, path});
  impl_->repliers[{method, path}] = std::move(replier);
}

void FakeOpenApi::ReplyToken(const std::string& token, long long expire_in) {
  nlohmann::json body = {
      {"code", 0}, {"msg", "ok"}, {"data", {{"access_token", token}, {"expire_in", expire_in}}}};
  FakeReply reply;
  reply.body = body.dump();
  Reply("POST", "/open/v1/access_token", std::move(reply));
}

void FakeOpenApi::ReplyInTurn(const std::string& method, const std::string& path, FakeReply reply) {
  bool first = false;
  {
    std::lock_guard lock(impl_->mutex);
    std::vector<FakeReply>& queue = impl_->in_turn[{method, path}];
    first = queue.empty();
    queue.push_back(std::move(reply));
  }
  if (!first) return;
  Impl* impl = impl_.get();
  ReplyBy(method, path, [impl, route = std::make_pair(method, path)](const RecordedRequest&) {
    std::lock_guard lock(impl->mutex);
    std::vector<FakeReply>& queue = impl->in_turn[route];
    FakeReply next = queue.front();
    if (queue.size() > 1) queue.erase(queue.begin());
    return next;
  });
}

void FakeOpenApi::ServeFiles(const std::string& prefix, const std::string& directory) {
  Check(impl_->server->set_mount_point(prefix, directory), "cannot serve that folder");
}

std::vector<RecordedRequest> FakeOpenApi::Requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->requests;
}

std::vector<RecordedRequest> FakeOpenApi::RequestsTo(const std::string& path) const {
  std::vector<RecordedRequest> matching;
  std::lock_guard lock(impl_->mutex);
  std::copy_if(impl_->requests.begin(), impl_->requests.end(), std::back_inserter(matching),
               [&](const RecordedRequest& request) { return request.path == path; });
  return matching;
}

void FakeOpenApi::ClearRequests() {
  std::lock_guard lock(impl_->mutex);
  impl_->requests.clear();
}

std::string BrotliBomb(std::size_t decoded_size) {
  BrotliEncoderState* encoder = BrotliEncoderCreateInstance(nullptr, nullptr, nullptr);
  Check(encoder != nullptr, "no Brotli encoder");
  BrotliEncoderSetParameter(encoder, BROTLI_PARAM_QUALITY, 5);
  BrotliEncoderSetParameter(encoder, BROTLI_PARAM_LGWIN, 24);
  const std::string zeros(1 << 20, '\0');
  std::string out;
  uint8_t buffer[1 << 16];
  size_t left = decoded_size;
  bool done = false;
  while (!done) {
    size_t take = std::min(left, zeros.size());
    const auto* next_in = reinterpret_cast<const uint8_t*>(zeros.data());
    size_t available_in = take;
    const BrotliEncoderOperation op =
        take == left ? BROTLI_OPERATION_FINISH : BROTLI_OPERATION_PROCESS;
    do {
      uint8_t* next_out = buffer;
      size_t available_out = sizeof buffer;
      Check(BrotliEncoderCompressStream(encoder, op, &available_in, &next_in, &available_out,
                                        &next_out, nullptr) == BROTLI_TRUE,
            "Brotli compression failed");
      out.append(reinterpret_cast<char*>(buffer), static_cast<size_t>(next_out - buffer));
    } while (available_in > 0 || BrotliEncoderHasMoreOutput(encoder));
    left -= take;
    done = op == BROTLI_OPERATION_FINISH && BrotliEncoderIsFinished(encoder);
  }
  BrotliEncoderDestroyInstance(encoder);
  return out;
}

FakeReply Answer(std::string body, int status) {
  FakeReply reply;
  reply.status = status;
  reply.body = std::move(body);
  return reply;
}

}  // namespace testsupport
