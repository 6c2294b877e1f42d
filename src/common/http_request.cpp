/*
 * Runs one HTTP exchange on libcurl and follows redirects in a loop of its own, so that each hop
 * can decide what the next host receives. Request forms a Target from the caller's input, records
 * the configured URL's origin as home, then alternates PerformHop, which sends one request, with
 * FollowRedirect, which rewrites the Target in place. During a hop libcurl calls OnHeader and
 * OnBody, which share one Transfer; the end of the headers must settle how the body is treated
 * before body bytes arrive. One deadline, fixed at the start, bounds all hops together.
 */
#include "common/http_request.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string_view>
#include <utility>

#include "common/brotli_decoder.hpp"
#include "common/ca_file.hpp"
#include "common/curl_handles.hpp"

namespace common {
namespace {

using Clock = std::chrono::steady_clock;

// Ten redirects are followed, so one call makes at most eleven hops; a redirect reply on the
// eleventh ends it with an error.
constexpr int kMaxRedirects = 10;

// Header fields that identify the caller to the origin it configured. They
// must never travel to another scheme, host or port through a redirect.
constexpr std::array<std::string_view, 5> kOriginBoundFields = {
    "Access_token", "Authorization", "Www-Authenticate", "Cookie", "Cookie2"};

// Takes an unsigned char because std::isalnum is undefined for negative values, which a plain char
// above 0x7F may have.
bool IsTokenChar(unsigned char c) {
  return std::isalnum(c) != 0 ||
         std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

// Holds for methods and field names alike. Blanks, colons and line breaks are not token
// characters, so accepted text cannot end its place in the request early. Empty text is refused.
bool IsToken(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return IsTokenChar(c); });
}

// The four-iterator form of std::equal also compares lengths, so a mere prefix does not match.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

std::string ToLower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The result is a view into the argument's characters and must not outlive them; text made of
// blanks alone gives an empty view.
std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// ---- Header fields --------------------------------------------------------

// One value per canonical name, in the order names were first set.
using HeaderFields = std::vector<std::pair<std::string, std::string>>;

// Compares names exactly, so callers pass canonical names. A second value for a name replaces the
// first but keeps its position.
void SetField(HeaderFields& fields, const std::string& name, const std::string& value) {
  auto found = std::find_if(fields.begin(), fields.end(),
                            [&](const auto& field) { return field.first == name; });
  if (found == fields.end()) {
    fields.emplace_back(name, value);
  } else {
    found->second = value;
  }
}

void RemoveField(HeaderFields& fields, std::string_view name) {
  std::erase_if(fields, [&](const auto& field) { return field.first == name; });
}

// Ignores case, unlike SetField and RemoveField, which rely on names already being canonical.
bool HasField(const HeaderFields& fields, std::string_view name) {
  return std::any_of(fields.begin(), fields.end(),
                     [&](const auto& field) { return EqualsIgnoreCase(field.first, name); });
}

// ---- Addresses ------------------------------------------------------------

std::string UrlPart(CURLU* url, CURLUPart part, unsigned flags = 0) {
  char* text = nullptr;
  // A part the URL lacks and a failed read both come back as "", so callers cannot tell them
  // apart.
  if (curl_url_get(url, part, &text, flags) != CURLUE_OK || text == nullptr) return "";
  std::string copy(text);
  // libcurl allocated the text, so it must be released with curl_free, after the copy is made.
  curl_free(text);
  return copy;
}

// Two addresses share an origin only when all three parts match; https on a host and http on the
// same host are different origins.
struct Origin {
  std::string scheme;
  std::string host;
  std::string port;
  bool operator==(const Origin&) const = default;
};

// Scheme and host are lowercased because their case carries no meaning. CURLU_DEFAULT_PORT fills
// in a port that is not written, so an https address without a port equals the same one with :443.
Origin OriginOf(CURLU* url) {
  return {ToLower(UrlPart(url, CURLUPART_SCHEME)), ToLower(UrlPart(url, CURLUPART_HOST)),
          UrlPart(url, CURLUPART_PORT, CURLU_DEFAULT_PORT)};
}

bool IsHttpScheme(std::string_view scheme) {
  return EqualsIgnoreCase(scheme, "http") || EqualsIgnoreCase(scheme, "https");
}

// The scheme as written before the first ':' when the text starts with one;
// "" when it does not. No scheme is ever guessed.
std::string_view LeadingScheme(std::string_view url) {
  size_t colon = url.find(':');
  // A colon in first place leaves no scheme before it, and without this test front() below would
  // read an empty view.
  if (colon == 0 || colon == std::string_view::npos) return "";
  std::string_view scheme = url.substr(0, colon);
  if (std::isalpha(static_cast<unsigned char>(scheme.front())) == 0) return "";
  // A slash is not accepted, so the colon in "host/a:b" does not make "host/a" a scheme.
  // "localhost:8080" does yield "localhost", which CheckAbsoluteUrl then reports as unsupported
  // rather than missing.
  bool valid = std::all_of(scheme.begin(), scheme.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '+' || c == '-' || c == '.';
  });
  return valid ? scheme : "";
}

// Checks that `url` is an absolute http or https address; "" when it is.
std::string CheckAbsoluteUrl(const std::string& url, Origin& origin) {
  // The scheme is checked on the raw text before libcurl parses it, which gives a missing or
  // foreign scheme its own message.
  std::string_view scheme = LeadingScheme(url);
  if (scheme.empty()) return "missing URL scheme: an absolute http or https address is needed";
  if (!IsHttpScheme(scheme)) return "unsupported URL scheme \"" + std::string(scheme) + "\"";
  curl::Url parsed(curl_url());
  if (!parsed) return "out of memory";
  CURLUcode result = curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0);
  if (result != CURLUE_OK) return std::string("invalid URL: ") + curl_url_strerror(result);
  // Written only on success; on an error the caller's origin is left as it was.
  origin = OriginOf(parsed.get());
  return "";
}

// ---- One hop --------------------------------------------------------------

struct Target {
  // Address of the current hop; FollowRedirect replaces it with the resolved redirect address.
  std::string url;
  std::string method;
  std::string body;
  HeaderFields headers;
  // Compared with the configured origin, not with the previous hop. While true, BuildHeaderLines
  // leaves out the origin-bound fields, which stay in `headers` for a later hop that returns home.
  bool cross_origin = false;
};

// Prefixes the message with the method and the current hop's URL, so after a redirect the text
// names the address that failed, not the one first asked for.
HttpResponse Failure(const Target& target, const std::string& message, std::string body = "") {
  return {std::move(body), target.method + " " + RedactUrl(target.url) + ": " + message};
}

bool IsFollowedRedirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// What the callbacks learn about the reply while libcurl receives it.
struct Transfer {
  long status = 0;
  bool headers_done = false;  // the final (non-1xx) reply's header section ended
  // Unset means that the reply had no such field, which differs from a field with an empty value.
  std::optional<std::string> content_encoding;
  std::optional<std::string> location;
  bool redirect = false;  // the body is a redirect's and is thrown away
  bool decode = false;
  // Tells a body that broke off from one that never came: a reply to HEAD can name an encoding yet
  // bring no bytes to decode.
  bool decoder_fed = false;
  BrotliDecoder decoder;
  std::string body;

  void StartReply(std::string_view status_line);
  void EndHeaders();
};

// Runs for each status line, since one transfer can bring several replies, such as a 100 before a
// 200. Clearing the fields keeps those of an interim reply out of the final one.
void Transfer::StartReply(std::string_view status_line) {
  status = 0;
  headers_done = false;
  content_encoding.reset();
  location.reset();
  size_t space = status_line.find(' ');
  if (space == std::string_view::npos) return;
  // Reads at most three digits after the first space: "HTTP/1.1 307 ..." builds 3, 30, 307. A line
  // without digits there leaves the status at 0.
  for (char c : status_line.substr(space + 1, 3)) {
    if (std::isdigit(static_cast<unsigned char>(c)) == 0) break;
    status = status * 10 + (c - '0');
  }
}

void Transfer::EndHeaders() {
  if (status >= 100 && status < 200) return;  // an interim reply; the real one follows
  headers_done = true;
  // A redirect status without a Location cannot be followed, so that reply is delivered as an
  // ordinary one with its body.
  redirect = IsFollowedRedirect(status) && location.has_value();
  // HTTP_CONTENT_DECODING is off in PerformHop, so decoding "br" is left to OnBody; bodies with
  // other encodings pass through as received.
  decode = !redirect && content_encoding == "br";
}

// libcurl calls this once per header line, status and blank lines included. It must return the
// full length, as any other count aborts the transfer.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const size_t length = size * count;
  // The data is not null-terminated, so the line is bounded by its length alone.
  std::string_view line(data, length);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  // Tested before headers_done, so that a new status line always starts a fresh reply.
  if (line.starts_with("HTTP/")) {
    transfer.StartReply(line);
  } else if (transfer.headers_done) {
    // Trailer fields after a chunked body: not part of the reply's headers.
  } else if (line.empty()) {
    transfer.EndHeaders();
  } else if (size_t colon = line.find(':'); colon != std::string_view::npos) {
    std::string_view name = line.substr(0, colon);
    std::string value(TrimBlanks(line.substr(colon + 1)));
    // The first occurrence counts; later fields of the same name are ignored.
    if (EqualsIgnoreCase(name, "Content-Encoding") && !transfer.content_encoding) {
      transfer.content_encoding = value;
    } else if (EqualsIgnoreCase(name, "Location") && !transfer.location) {
      transfer.location = value;
    }
  }
  return length;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const size_t length = size * count;
  // Claiming the bytes as consumed lets the transfer end normally; returning less would turn the
  // redirect into a write error.
  if (transfer.redirect) return length;
  if (!transfer.decode) {
    transfer.body.append(data, length);
    return length;
  }
  transfer.decoder_fed = true;
  // Decoded bytes are appended as they come. A decoder failure stops the transfer, and PerformHop
  // then takes its text from the decoder.
  return transfer.decoder.Decode({data, length}, transfer.body) ? length : CURL_WRITEFUNC_ERROR;
}

// Records the first failing setting so that one check covers them all.
class Setter {
 public:
  explicit Setter(CURL* easy) : easy_(easy) {}
  // curl_easy_setopt is variadic and does not convert its argument, so T must be the very type the
  // option reads. That is why numbers are passed as 1L or cast to curl_off_t.
  template <typename T>
  void operator()(CURLoption option, T value) {
    CURLcode result = curl_easy_setopt(easy_, option, value);
    // Later settings are still applied after a failure, but the first error is the one kept.
    if (result != CURLE_OK && first_error_ == CURLE_OK) first_error_ = result;
  }
  [[nodiscard]] CURLcode first_error() const { return first_error_; }

 private:
  CURL* easy_;
  CURLcode first_error_ = CURLE_OK;
};

// The header lines of one hop. libcurl's own "Accept", "Expect" and form
// "Content-Type" are blanked unless the caller set them: the request carries
// no header beyond the caller's, "User-Agent" and what HTTP itself needs.
bool BuildHeaderLines(const Target& target, curl::HeaderList& lines) {
  bool ok = true;
  for (const auto& [name, value] : target.headers) {
    // An exact comparison is enough here because FormTarget stored canonical names; "access_token"
    // became "Access_token".
    if (target.cross_origin && std::find(kOriginBoundFields.begin(), kOriginBoundFields.end(),
                                         name) != kOriginBoundFields.end()) {
      continue;
    }
    // "Name;" is libcurl's way to send a header with an empty value.
    ok = ok && lines.Append(value.empty() ? name + ";" : name + ": " + value);
  }
  for (std::string_view name : {"Accept", "Expect", "Content-Type"}) {
    // A line such as "Accept:" with nothing after the colon tells libcurl to drop its own header.
    // After a redirect that removed "Content-Type", that name is blanked here too.
    if (!HasField(target.headers, name)) ok = ok && lines.Append(std::string(name) + ":");
  }
  return ok;
}

// Method names are compared as written, so "post" is not treated as POST and goes out as a custom
// method.
void SetMethodAndBody(Setter& set, const Target& target) {
  const std::string& method = target.method;
  if (method == "HEAD") {
    set(CURLOPT_NOBODY, 1L);
    // A body given with HEAD is not sent.
    return;
  }
  // POST, PUT and PATCH carry a length even when empty: some servers refuse
  // them without one.
  bool has_body = !target.body.empty() || method == "POST" || method == "PUT" || method == "PATCH";
  // libcurl keeps the pointer to these bytes without copying them, so the Target must stay
  // unchanged until the transfer is over. The explicit size allows null bytes in the body.
  if (has_body) {
    set(CURLOPT_POSTFIELDS, target.body.data());
    set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(target.body.size()));
    // POSTFIELDS already makes the request a POST; other methods, a GET with a body included, only
    // replace the word in the request line.
    if (method != "POST") set(CURLOPT_CUSTOMREQUEST, method.c_str());
  } else if (method == "GET") {
    set(CURLOPT_HTTPGET, 1L);
  } else {
    set(CURLOPT_CUSTOMREQUEST, method.c_str());
  }
}

// Holds one of two outcomes: a finished response, or, when `redirect` is true, the status and
// location for FollowRedirect. Done and Redirected each fill one of them.
struct HopResult {
  HttpResponse response;
  bool redirect = false;
  long status = 0;
  std::string location;
};

HopResult Done(HttpResponse response) {
  HopResult hop;
  hop.response = std::move(response);
  return hop;
}

HopResult Redirected(long status, std::string location) {
  HopResult hop;
  hop.redirect = true;
  hop.status = status;
  hop.location = std::move(location);
  return hop;
}

// Sends one request and waits for its end. `deadline` is shared by all hops, so each gets only the
// time the earlier ones left: with 60 s in total and 45 s used, this hop has 15 s.
HopResult PerformHop(const Target& target, const HttpOptions& options, Clock::time_point deadline) {
  auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  // Must come before the timeout is set, because libcurl reads a timeout of 0 as no limit. The
  // cast drops fractions, so 0.4 ms left already counts as expired.
  if (remaining.count() <= 0) {
    return Done(Failure(target, curl_easy_strerror(CURLE_OPERATION_TIMEDOUT)));
  }
  curl::Easy easy = curl::NewEasy(options.extra_ca_file);
  curl::HeaderList lines;
  if (!easy || !BuildHeaderLines(target, lines)) {
    return Done(Failure(target, curl_easy_strerror(CURLE_OUT_OF_MEMORY)));
  }

  // libcurl holds raw pointers to this object and to `detail` below, so both must live until
  // curl_easy_perform returns.
  Transfer transfer;
  tls::CaFile extra_ca{options.extra_ca_file};
  // Zeroed so that it reads as empty text when libcurl reports a failure without details.
  std::array<char, CURL_ERROR_SIZE> detail{};
  Setter set(easy.get());
  set(CURLOPT_URL, target.url.c_str());
  set(CURLOPT_PROTOCOLS_STR, "http,https");
  set(CURLOPT_FOLLOWLOCATION, 0L);  // redirects are ours, to keep tokens at home
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_TIMEOUT_MS, static_cast<long>(remaining.count()));
  set(CURLOPT_HTTP_CONTENT_DECODING, 0L);
  set(CURLOPT_PATH_AS_IS, 1L);
  set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  set(CURLOPT_ERRORBUFFER, detail.data());
  set(CURLOPT_HTTPHEADER, lines.get());
  set(CURLOPT_HEADERFUNCTION, OnHeader);
  set(CURLOPT_HEADERDATA, &transfer);
  set(CURLOPT_WRITEFUNCTION, OnBody);
  set(CURLOPT_WRITEDATA, &transfer);
  if (!options.extra_ca_file.empty()) {
    if (CURLcode trusted = tls::TrustCaFile(easy.get(), extra_ca); trusted != CURLE_OK) {
      return Done(Failure(target, curl_easy_strerror(trusted)));
    }
  }
  // Has to precede the check of first_error(), which covers the method and body settings as well.
  SetMethodAndBody(set, target);
  if (set.first_error() != CURLE_OK) {
    return Done(Failure(target, curl_easy_strerror(set.first_error())));
  }

  CURLcode result = curl_easy_perform(easy.get());
  if (result != CURLE_OK) {
    // Asked first, because libcurl itself would only report that writing the body failed.
    if (!transfer.decoder.Error().empty()) {
      return Done(Failure(target, transfer.decoder.Error(), std::move(transfer.body)));
    }
    if (tls::CaFileRefused(extra_ca, result)) {
      return Done(Failure(target, "no PEM certificate could be read from the CA file \"" +
                                      options.extra_ca_file + "\""));
    }
    std::string message = curl_easy_strerror(result);
    std::string_view more(detail.data());
    while (!more.empty() && more.back() == '\n') more.remove_suffix(1);
    // The general text comes first and libcurl's detail, when there is one, follows in
    // parentheses.
    if (!more.empty()) message += " (" + std::string(more) + ")";
    // Empty unless the failure came while the final reply's body was read.
    return Done(Failure(target, message, std::move(transfer.body)));
  }
  // EndHeaders sets `redirect` only when a location is present, so the dereference is valid.
  if (transfer.redirect) return Redirected(transfer.status, *transfer.location);
  // libcurl can end without an error while the compressed data is incomplete. Only a decoder that
  // has received bytes is asked, so an empty body passes.
  if (transfer.decode && transfer.decoder_fed && !transfer.decoder.Finished()) {
    return Done(Failure(target, "unexpected end of Brotli stream", std::move(transfer.body)));
  }
  return Done({std::move(transfer.body), ""});
}

// Turns `target` into the request the redirect asks for; "" on success.
std::string FollowRedirect(Target& target, long status, const std::string& location,
                           const Origin& home) {
  curl::Url next(curl_url());
  if (!next || curl_url_set(next.get(), CURLUPART_URL, target.url.c_str(), 0) != CURLUE_OK) {
    return "cannot resolve the redirect";
  }
  // Setting a URL on a handle that already holds one resolves it against the old one: "z" on a
  // page at /x/y becomes /x/z. The flag lets unknown schemes parse, so that the check below can
  // name them.
  CURLUcode result =
      curl_url_set(next.get(), CURLUPART_URL, location.c_str(), CURLU_NON_SUPPORT_SCHEME);
  if (result != CURLUE_OK) {
    return std::string("invalid redirect address: ") + curl_url_strerror(result);
  }
  std::string scheme = UrlPart(next.get(), CURLUPART_SCHEME);
  if (!IsHttpScheme(scheme)) return "redirect to unsupported URL scheme \"" + scheme + "\"";

  // 307 and 308 repeat the request with its method and body; the other followed statuses turn it
  // into a GET, except that HEAD stays HEAD.
  const bool keeps_body = status == 307 || status == 308;
  // Measured against home on every hop: going from A to B and back to A sends the origin-bound
  // fields to A again, but not to B.
  const bool cross_origin = !(OriginOf(next.get()) == home);
  // The body can hold the application's secret (the token request does): it
  // stays with the configured origin just like the token header.
  if (cross_origin && keeps_body && !target.body.empty()) {
    return "refusing to resend the request body to another origin after a " +
           std::to_string(status) + " redirect";
  }
  // Reached only once every refusal is past, so on an error the Target still describes the hop
  // that answered, and the message names that address.
  target.url = UrlPart(next.get(), CURLUPART_URL);
  target.cross_origin = cross_origin;
  if (!keeps_body && target.method != "GET" && target.method != "HEAD") {
    target.method = "GET";
    target.body.clear();
    // These fields described the body that was just dropped; a leftover length would promise bytes
    // that are not sent.
    RemoveField(target.headers, "Content-Type");
    RemoveField(target.headers, "Content-Length");
  }
  return "";
}

// The request as the caller described it, or the reason it cannot be sent.
std::optional<std::string> FormTarget(Target& target,
                                      const std::vector<const HeaderMap*>& headers) {
  // Checked before any transfer, so an invalid method or field sends nothing.
  if (!IsToken(target.method)) return "invalid HTTP method";
  if (!headers.empty() && headers.front() != nullptr) {
    for (const auto& [raw_name, value] : *headers.front()) {
      std::string name = CanonicalHeaderKey(raw_name);
      if (!IsToken(name)) return "invalid header field name \"" + name + "\"";
      // Only the name is named: values may be credentials.
      if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
        return "invalid value for header field \"" + name + "\"";
      }
      // Names that differ only in case meet here under one canonical name. The map yields "Accept"
      // before "accept", so the latter's value wins.
      SetField(target.headers, name, value);
    }
  }
  // Set last, so it replaces a "User-Agent" from the caller.
  SetField(target.headers, "User-Agent", "mcp");
  return std::nullopt;
}

}  // namespace

HttpResponse Request(const std::string& url, const std::string& method,
                     const std::string& post_data, const std::vector<const HeaderMap*>& headers,
                     const HttpOptions& options) {
  // Taken once, before the loop; taking it again on each hop would give every redirect a full
  // timeout.
  const Clock::time_point deadline = Clock::now() + options.timeout.value;
  Target target{url, method.empty() ? "GET" : method, post_data, {}, false};
  if (auto problem = FormTarget(target, headers)) return Failure(target, *problem);
  // Stays fixed for the whole call and is what each redirect is compared with.
  Origin home;
  if (std::string problem = CheckAbsoluteUrl(url, home); !problem.empty()) {
    return Failure(target, problem);
  }
  for (int redirects = 0;; ++redirects) {
    HopResult hop = PerformHop(target, options, deadline);
    // hop.response is a member, not a whole local variable, so without std::move the body would be
    // copied.
    if (!hop.redirect) return std::move(hop.response);
    // Tested after the hop, so a final reply on the eleventh hop is still returned.
    if (redirects == kMaxRedirects) {
      return Failure(target, "stopped after " + std::to_string(kMaxRedirects) + " redirects");
    }
    if (std::string problem = FollowRedirect(target, hop.status, hop.location, home);
        !problem.empty()) {
      return Failure(target, problem);
    }
  }
}

// Raises the first letter and each letter after a hyphen and lowers the rest: "content-type"
// becomes "Content-Type", while "access_token" becomes "Access_token" because an underscore starts
// no new word. Text that is not a token comes back unchanged, so FormTarget can refuse it and
// quote it as given.
std::string CanonicalHeaderKey(const std::string& name) {
  if (!IsToken(name)) return name;
  std::string canonical = name;
  bool upper = true;
  for (char& c : canonical) {
    auto byte = static_cast<unsigned char>(c);
    c = static_cast<char>(upper ? std::toupper(byte) : std::tolower(byte));
    upper = c == '-';
  }
  return canonical;
}

std::string RedactUrl(const std::string& url) {
  curl::Url parsed(curl_url());
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
    return url;
  }
  // Without a password the text is returned exactly as given, not as libcurl would reassemble it.
  if (UrlPart(parsed.get(), CURLUPART_PASSWORD).empty()) return url;
  // The user name stays visible: "u:pw@h" is shown as "u:xxxxx@h".
  curl_url_set(parsed.get(), CURLUPART_PASSWORD, "xxxxx", 0);
  return UrlPart(parsed.get(), CURLUPART_URL);
}

}  // namespace common
