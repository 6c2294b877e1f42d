#include "common/http/request.hpp"

#include <curl/curl.h>

#include <array>
#include <optional>
#include <utility>

#include "common/curl/handles.hpp"
#include "common/http/headers.hpp"
#include "common/http/redirect.hpp"
#include "common/http/reply.hpp"
#include "common/tls/ca_file.hpp"
#include "common/url.hpp"

namespace common::http {
namespace {

using curl::Setter;

using Clock = std::chrono::steady_clock;
using http::HopRequest;

Response Failure(const HopRequest& hop, Error kind, const std::string& message,
                 std::string body = "") {
  return Response{
      base::Refused(std::move(body), hop.method + " " + RedactUrl(hop.Url()) + ": " + message),
      kind};
}

// The kind of what libcurl reports.
Error KindOf(CURLcode result) {
  switch (result) {
    case CURLE_OPERATION_TIMEDOUT:
      return Error::kTimeout;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
      return Error::kConnection;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CLIENTCERT:
    case CURLE_USE_SSL_FAILED:
      return Error::kTls;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
      return Error::kInvalidRequest;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
      return Error::kBadReply;
    case CURLE_FILESIZE_EXCEEDED:
      return Error::kTooLarge;
    default:
      return Error::kInternal;
  }
}

Response Failure(const HopRequest& hop, CURLcode result) {
  return Failure(hop, KindOf(result), curl_easy_strerror(result));
}

// A kept handle still holds the last transfer's method, so every path sets
// all of what chooses one: the body, "no body" and the method's name.
void SetMethodAndBody(Setter& set, const HopRequest& hop) {
  const std::string& method = hop.method;
  const char* const kNone = nullptr;
  if (method == "HEAD") {
    set(CURLOPT_CUSTOMREQUEST, kNone);
    set(CURLOPT_NOBODY, 1L);
    return;
  }
  // POST, PUT and PATCH carry a length even when empty: some servers refuse
  // them without one.
  const std::string& body = hop.Body();
  bool has_body = !body.empty() || method == "POST" || method == "PUT" || method == "PATCH";
  if (has_body) {
    set(CURLOPT_NOBODY, 0L);
    set(CURLOPT_POSTFIELDS, body.data());
    set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    set(CURLOPT_CUSTOMREQUEST, method == "POST" ? kNone : method.c_str());
    return;
  }
  set(CURLOPT_HTTPGET, 1L);  // also clears "no body"
  set(CURLOPT_CUSTOMREQUEST, method == "GET" ? kNone : method.c_str());
}

// Everything one hop needs besides the handle, alive until it ends.
struct HopState {
  http::ReplyReceiver reply = {};
  tls::CaFile extra_ca;
  std::array<char, CURL_ERROR_SIZE> detail{};
};

// Non-zero ends the transfer: the caller gave up on it.
int OnTransferProgress(void* cancelled, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<const std::atomic<bool>*>(cancelled)->load() ? 1 : 0;
}

// What every transfer of a handle shares, set once when the handle is new.
CURLcode ConfigureHandle(CURL* easy) {
  Setter set(easy);
  set(CURLOPT_PROTOCOLS_STR, "http,https");
  set(CURLOPT_FOLLOWLOCATION, 0L);  // redirects are ours, to keep tokens at home
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_HTTP_CONTENT_DECODING, 0L);
  set(CURLOPT_PATH_AS_IS, 1L);
  set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  set(CURLOPT_HEADERFUNCTION, http::OnReplyHeader);
  set(CURLOPT_WRITEFUNCTION, http::OnReplyBody);
  set(CURLOPT_XFERINFOFUNCTION, OnTransferProgress);
  if (CURLcode failed = set.first_error(); failed != CURLE_OK) return failed;
  return tls::TrustSystemStore(easy);
}

// How libcurl parses an address it is given as text, with the settings above.
constexpr unsigned kUrlFlags = CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME | CURLU_PATH_AS_IS;

// What may differ from the handle's last transfer.
CURLcode ConfigureHop(curl::Easy& handle, const HopRequest& hop, const Options& options,
                      std::chrono::milliseconds remaining, HopState& state) {
  CURL* easy = handle.get();
  Setter set(easy);
  set(CURLOPT_URL, hop.Url().c_str());
  // The text stays set for libcurl's own retries; an address that does not
  // parse is left to libcurl, which refuses it with its usual error.
  set(CURLOPT_CURLU, handle.ParsedUrl(hop.Url(), kUrlFlags));
  set(CURLOPT_TIMEOUT_MS, static_cast<long>(remaining.count()));
  set(CURLOPT_ERRORBUFFER, state.detail.data());
  set(CURLOPT_HEADERDATA, &state.reply);
  set(CURLOPT_WRITEDATA, &state.reply);
  // libcurl's flag reads "no progress": off only for a transfer that can be given up.
  if (handle.SwitchProgress(options.cancelled != nullptr)) {
    set(CURLOPT_NOPROGRESS, options.cancelled == nullptr ? 1L : 0L);
  }
  if (options.cancelled != nullptr) {
    set(CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(options.cancelled));
  }
  if (!options.extra_ca_file.empty()) {
    if (CURLcode trusted = tls::TrustCaFile(easy, state.extra_ca); trusted != CURLE_OK) {
      return trusted;
    }
  }
  SetMethodAndBody(set, hop);
  return set.first_error();
}

// Unsets, when a hop ends, the settings that point into its state and body,
// so that the kept handle holds no pointer into memory about to be freed.
class HopSettings {
 public:
  explicit HopSettings(CURL* easy) : easy_(easy) {}
  ~HopSettings() {
    void* const kNone = nullptr;
    curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, kNone);
    curl_easy_setopt(easy_, CURLOPT_HEADERDATA, kNone);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, kNone);
    curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, kNone);
    curl_easy_setopt(easy_, CURLOPT_SSL_CTX_DATA, kNone);
    curl_easy_setopt(easy_, CURLOPT_XFERINFODATA, kNone);
  }
  HopSettings(const HopSettings&) = delete;
  HopSettings& operator=(const HopSettings&) = delete;

 private:
  CURL* easy_;
};

// What failed in a transfer: its kind and text, most telling cause first.
struct TransferFault {
  Error kind;
  std::string text;
};

TransferFault TransferError(CURLcode result, const HopState& state, const Options& options) {
  if (!state.reply.receiving) return {Error::kBadReply, state.reply.receiving.error()};
  if (state.reply.too_large) {
    std::string message =
        "reply larger than the limit of " + std::to_string(options.max_reply_bytes) + " bytes";
    if (!options.max_reply_bytes_setting.empty()) {
      message += " (" + std::string(options.max_reply_bytes_setting) + ")";
    }
    return {Error::kTooLarge, message};
  }
  if (tls::CaFileRefused(state.extra_ca, result)) {
    return {Error::kTls,
            "no PEM certificate could be read from the CA file \"" + options.extra_ca_file + "\""};
  }
  std::string message = curl_easy_strerror(result);
  std::string_view more(state.detail.data());
  while (!more.empty() && more.back() == '\n') more.remove_suffix(1);
  if (!more.empty()) message += " (" + std::string(more) + ")";
  if (std::string store = tls::SystemStoreFault(result); !store.empty()) message += "; " + store;
  return {KindOf(result), message};
}

// A hop ends in a response (success or failure) or in a redirect to follow.
struct HopResult {
  Response response = {};
  bool redirect = false;
  long status = 0;
  std::string location = {};
};

HopResult Done(Response response) {
  return HopResult{std::move(response)};
}

HopResult PerformHop(const HopRequest& hop, const Options& options, Clock::time_point deadline) {
  auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  if (remaining.count() <= 0) return Done(Failure(hop, CURLE_OPERATION_TIMEDOUT));
  curl::Easy easy(options.extra_ca_file);
  if (!easy) return Done(Failure(hop, CURLE_OUT_OF_MEMORY));
  if (easy.fresh()) {
    if (CURLcode set = ConfigureHandle(easy.get()); set != CURLE_OK) {
      return Done(Failure(hop, set));
    }
    easy.Configured();
  }
  HopState state{.extra_ca = {options.extra_ca_file}};
  state.reply.max_body = options.max_reply_bytes;
  state.reply.expects_body = hop.method != "HEAD";
  HopSettings unset_at_end(easy.get());
  if (!easy.SendHeaderLines(http::HeaderLines(hop.headers, hop.cross_origin))) {
    return Done(Failure(hop, CURLE_OUT_OF_MEMORY));
  }
  if (CURLcode set = ConfigureHop(easy, hop, options, remaining, state); set != CURLE_OK) {
    return Done(Failure(hop, set));
  }
  if (CURLcode result = curl_easy_perform(easy.get()); result != CURLE_OK) {
    // Whatever libcurl keeps of a transfer that failed midway is not worth
    // a second use; a new handle costs little beside a failed call.
    easy.Discard();
    // The body is empty unless the failure came while the final reply's body was read.
    TransferFault fault = TransferError(result, state, options);
    return Done(Failure(hop, fault.kind, fault.text, state.reply.body.Take()));
  }
  if (state.reply.redirect) return {{}, true, state.reply.status, *state.reply.location};
  if (base::Status usable = state.reply.BodyUsable(); !usable) {
    return Done(Failure(hop, Error::kBadReply, usable.error(), state.reply.body.Take()));
  }
  return Done(Response{base::Received{state.reply.body.Take()}});
}

}  // namespace

Response Exchange(const Request& request, const Options& options) {
  const Clock::time_point deadline = Clock::now() + options.timeout.value;
  HopRequest hop{.method = request.method.empty() ? "GET" : request.method,
                 .lent_url = &request.url,
                 .lent_body = &request.body};
  if (!http::IsToken(hop.method))
    return Failure(hop, Error::kInvalidRequest, "invalid HTTP method");
  base::Result<http::HeaderFields> headers = http::FormHeaders(request.headers);
  if (!headers) return Failure(hop, Error::kInvalidRequest, headers.error());
  hop.headers = std::move(headers).value();
  if (base::Status usable = http::CheckScheme(request.url); !usable) {
    return Failure(hop, Error::kInvalidRequest, usable.error());
  }
  // Parsing the address for its origin is left to the first redirect: most
  // exchanges have none, and libcurl judges the address itself anyway.
  std::optional<http::Origin> home;
  for (int redirects = 0;; ++redirects) {
    HopResult result = PerformHop(hop, options, deadline);
    if (!result.redirect) return std::move(result.response);
    if (redirects == http::kMaxRedirects) {
      return Failure(hop, Error::kRedirect,
                     "stopped after " + std::to_string(http::kMaxRedirects) + " redirects");
    }
    if (!home) {
      base::Result<http::Origin> origin = http::HomeOrigin(request.url);
      if (!origin) return Failure(hop, Error::kRedirect, origin.error());
      home = std::move(origin).value();
    }
    base::Status followed = http::FollowRedirect(hop, result.status, result.location, *home);
    if (!followed) return Failure(hop, Error::kRedirect, followed.error());
  }
}

}  // namespace common::http
