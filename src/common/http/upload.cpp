/*
 * Sends one open file as an HTTP PUT through libcurl and turns the outcome into a receipt or an
 * error text. PutFile checks the address, configures a handle and lets Perform drive it, while
 * libcurl calls back into OnRead, OnBody, OnHeader and OnProgress, which share one Transfer. A
 * callback that gives up leaves its reason in `fault`, which then takes the place of libcurl's own
 * text. Success needs a 2xx, the whole file handed over and an unchanged file, tested in that
 * order.
 */
#include "common/http/upload.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "base/ascii.hpp"
#include "common/curl/handles.hpp"
#include "common/tls/ca_file.hpp"
#include "common/url.hpp"

namespace common::http {
namespace {

using curl::Setter;

using Clock = std::chrono::steady_clock;

// How much of a refusal's body is kept and shown.
constexpr std::size_t kShownBodyBytes = 300;
// Larger than libcurl's default, fewer wake-ups per megabyte sent.
constexpr long kUploadBufferBytes = 512 * 1024;

// What the callbacks of one transfer share.
struct Transfer {
  // Only references are kept, so the file, the options and the watch must outlive the transfer.
  Transfer(const platform::UploadFile& f, const UploadOptions& o, const UploadWatch& w)
      : file(f), options(o), watch(w) {}
  const platform::UploadFile& file;
  const UploadOptions& options;
  const UploadWatch& watch;
  std::uint64_t read = 0;  // bytes handed to libcurl
  // Why our side ended the transfer; empty when libcurl failed by itself. libcurl reports such an
  // end only as a generic abort code, so the reason has to travel here.
  std::optional<std::string> fault;
  std::string body_start;
  std::optional<std::string> location;
  // The stall check's mark: when, and at which byte total, enough progress was last seen. It
  // starts with the Transfer, so time spent connecting counts as well.
  Clock::time_point checkpoint_at = Clock::now();
  std::uint64_t checkpoint_bytes = 0;
  Clock::time_point reported_at{};
  // The last count given to the watch. As it starts at 0, an empty file brings no progress call.
  std::uint64_t reported = 0;
};

// Hands libcurl the next piece of the file. `read` doubles as the file offset and grows only by
// what ReadAt delivered, so a short read is continued by the next call. With 10 bytes left and a
// larger buffer, 10 are asked for, and the call after that returns 0, which ends the body.
std::size_t OnRead(char* buffer, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const std::uint64_t left = t.file.size() - t.read;
  const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size * count, left));
  if (want == 0) return 0;
  base::Result<std::size_t> got = t.file.ReadAt(t.read, buffer, want);
  if (!got) {
    t.fault = got.error();
    return CURL_READFUNC_ABORT;
  }
  // Bytes are still due here, so an empty read means that the file shrank. Returning 0 would tell
  // libcurl that the body is complete, hence the abort.
  if (got.value() == 0) {
    t.fault = "the file became shorter during the upload (" + std::to_string(t.read) + " of " +
              std::to_string(t.file.size()) + " bytes sent)";
    return CURL_READFUNC_ABORT;
  }
  t.read += got.value();
  return got.value();
}

// Keeps the start of the reply and drops the rest, yet reports all of it as taken: a smaller
// return value would make libcurl fail the transfer. With 250 bytes kept and 100 arriving, 50 are
// appended and 100 returned.
std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const std::size_t bytes = size * count;
  const std::size_t room = kShownBodyBytes - std::min(kShownBodyBytes, t.body_start.size());
  t.body_start.append(data, std::min(room, bytes));
  return bytes;
}

// libcurl calls this once per header line, with the line end included and no terminating zero. The
// Location value is kept only to be named in the refusal; a later one replaces an earlier one.
std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  std::string_view line(data, size * count);
  constexpr std::string_view kLocation = "location:";
  if (line.size() > kLocation.size() &&
      base::EqualsIgnoringAsciiCase(line.substr(0, kLocation.size()), kLocation)) {
    std::string_view value = line.substr(kLocation.size());
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
      value.remove_prefix(1);
    while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' '))
      value.remove_suffix(1);
    t.location = std::string(value);
  }
  return size * count;
}

int OnProgress(void* user, curl_off_t, curl_off_t down_now, curl_off_t, curl_off_t up_now) {
  auto& t = *static_cast<Transfer*>(user);
  // Perform asks this too, but only between its rounds; here a stop is also seen while libcurl is
  // busy moving bytes.
  if (t.watch.stop && t.watch.stop()) {
    t.fault = "the upload was stopped";
    return 1;
  }
  const Clock::time_point now = Clock::now();
  const auto moved = static_cast<std::uint64_t>(up_now + down_now);
  // The mark advances only after kStallBytes (1024) more bytes, so a peer that takes 1000 bytes in
  // the whole stall time still ends the transfer. Both directions count: a storage sending its
  // reply is not idle.
  if (moved - t.checkpoint_bytes >= kStallBytes) {
    t.checkpoint_at = now;
    t.checkpoint_bytes = moved;
  } else if (now - t.checkpoint_at >= t.options.stall) {
    t.fault = "the transfer stalled: fewer than " + std::to_string(kStallBytes) + " bytes in " +
              std::to_string(t.options.stall.count() / 1000) + " s";
    return 1;
  }
  const auto sent = static_cast<std::uint64_t>(up_now);
  // The final count ignores the interval, so the watch sees the full size even if it is reached 10
  // ms after the previous report. Comparing with `reported` keeps it from being given twice.
  const bool last = sent == t.file.size() && t.reported != sent;
  if (t.watch.progress && sent != t.reported &&
      (last || now - t.reported_at >= t.watch.progress_every)) {
    t.watch.progress(sent, t.file.size());
    t.reported = sent;
    t.reported_at = now;
  }
  return 0;
}

// The query and each of its longer values, which a refusal's body or a
// library's text might echo (a storage error quoting the signature it was given).
std::vector<std::string> SecretsOf(const std::string& url) {
  std::vector<std::string> secrets;
  const std::size_t question = url.find('?');
  if (question == std::string::npos) return secrets;
  // Without a fragment the count comes out larger than what is left, and substr stops at the end
  // of the string.
  const std::string query = url.substr(question + 1, url.find('#', question) - question - 1);
  if (!query.empty()) secrets.push_back(query);
  std::size_t start = 0;
  while (start < query.size()) {
    std::size_t end = std::min(query.find('&', start), query.size());
    std::size_t equals = query.find('=', start);
    // Values under 8 bytes are passed over, since replacing something like "1" would garble
    // ordinary text. From "a=1&sig=abcd%2Fefgh" the value of `sig` is taken, once as it stands and
    // once decoded as "abcd/efgh".
    if (equals < end && end - equals - 1 >= 8) {
      std::string value = query.substr(equals + 1, end - equals - 1);
      secrets.push_back(value);
      if (char* decoded = curl_easy_unescape(nullptr, value.c_str(), 0, nullptr)) {
        if (value != decoded) secrets.emplace_back(decoded);
        curl_free(decoded);
      }
    }
    start = end + 1;
  }
  return secrets;
}

std::string Scrubbed(std::string text, const std::vector<std::string>& secrets) {
  for (const std::string& secret : secrets) {
    // The search resumes behind the three dots just put in, so the replacement itself is not
    // scanned again.
    for (std::size_t at = text.find(secret); at != std::string::npos;
         at = text.find(secret, at + 3)) {
      text.replace(at, secret.size(), "...");
    }
  }
  return text;
}

// The start of a body as one line of text: control bytes become blanks, and
// a multi-byte character cut at the end is dropped.
std::string ShownBody(std::string body) {
  for (char& c : body) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  }
  // Counts the continuation bytes (10xxxxxx) at the end, then reads from the byte before them how
  // long the character should be. For a three-byte character cut to E2 82, `back` is 1 and
  // `length` 3; as 3 exceeds the 2 bytes present, both are dropped. A complete character stays.
  std::size_t keep = body.size();
  std::size_t back = 0;
  while (back < 4 && keep > back &&
         (static_cast<unsigned char>(body[keep - back - 1]) & 0xc0) == 0x80)
    ++back;
  if (keep > back) {
    const auto lead = static_cast<unsigned char>(body[keep - back - 1]);
    const std::size_t length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;
    if (length > back + 1) keep -= back + 1;
  }
  body.resize(keep);
  return body;
}

// Every setting the transfer depends on, a kept handle's earlier ones
// overwritten: the handle is discarded afterwards, so none of these lingers.
CURLcode Configure(curl::Easy& easy, const std::string& url, Transfer& transfer, tls::CaFile& ca,
                   char* detail) {
  // CURLOPT_UPLOAD has to follow the resets of NOBODY and POSTFIELDS: those options also select
  // the request method, and setting POSTFIELDS implies a POST even when the pointer is null.
  CURL* handle = easy.get();
  Setter set(handle);
  void* const kNone = nullptr;
  set(CURLOPT_URL, url.c_str());
  set(CURLOPT_CURLU, kNone);
  set(CURLOPT_PROTOCOLS_STR, "http,https");
  set(CURLOPT_FOLLOWLOCATION, 0L);
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_HTTP_CONTENT_DECODING, 0L);
  set(CURLOPT_NOBODY, 0L);
  set(CURLOPT_POSTFIELDS, kNone);
  set(CURLOPT_CUSTOMREQUEST, kNone);
  set(CURLOPT_UPLOAD, 1L);
  set(CURLOPT_UPLOAD_BUFFERSIZE, kUploadBufferBytes);
  set(CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(transfer.file.size()));
  set(CURLOPT_READFUNCTION, OnRead);
  set(CURLOPT_READDATA, &transfer);
  set(CURLOPT_WRITEFUNCTION, OnBody);
  set(CURLOPT_WRITEDATA, &transfer);
  set(CURLOPT_HEADERFUNCTION, OnHeader);
  set(CURLOPT_HEADERDATA, &transfer);
  set(CURLOPT_NOPROGRESS, 0L);
  set(CURLOPT_XFERINFOFUNCTION, OnProgress);
  set(CURLOPT_XFERINFODATA, &transfer);
  set(CURLOPT_TIMEOUT_MS, static_cast<long>(transfer.options.total.count() > 0
                                                ? transfer.options.total.count()
                                                : UploadTimeLimit(transfer.file.size()).count()));
  set(CURLOPT_ERRORBUFFER, detail);
  // The CaFile belongs to PutFile, because it is asked again after the transfer whether it caused
  // the failure.
  if (!transfer.options.extra_ca_file.empty()) {
    if (CURLcode trusted = tls::TrustCaFile(handle, ca); trusted != CURLE_OK) return trusted;
  }
  return set.first_error();
}

// The header lines, libcurl's own "Accept" and "Expect" blanked: a storage
// that ignores 100-continue would hold every upload a second.
std::string HeaderLinesFor(const UploadOptions& options) {
  // A header name with nothing after its colon makes libcurl leave that header out.
  std::string lines = "Accept:\nExpect:\n";
  if (!options.content_type.empty()) lines += "Content-Type: " + options.content_type + "\n";
  lines += "User-Agent: mcp\n";
  return lines;
}

// Runs before a handle exists, so a refused address causes no network traffic. The scheme is
// compared without regard to case.
base::Status CheckAddress(const std::string& url, const UploadOptions& options) {
  const std::string_view scheme = SchemeOf(url);
  if (base::EqualsIgnoringAsciiCase(scheme, "https")) return base::Ok{};
  if (base::EqualsIgnoringAsciiCase(scheme, "http") && options.allow_plain_http) {
    return base::Ok{};
  }
  return base::Fail("the upload address " + AddressWithoutQuery(url) +
                    " is not https; the file is sent only over https (plain http only when "
                    "the open API itself is reached over http)");
}

// Compares the file's present stamp with the one its object holds. The time stamp catches an edit
// that leaves the size alone; a stamp that cannot be read counts as a failure too.
base::Status CheckUnchanged(const platform::UploadFile& file) {
  base::Result<platform::FileStamp> now = file.StampNow();
  if (!now) return base::Fail(now.error());
  if (now.value().size != file.size() || now.value().modified_ns != file.stamp().modified_ns) {
    return base::Fail("the file changed during the upload (" + std::to_string(file.size()) +
                      " bytes at the start, " + std::to_string(now.value().size) +
                      " now); the stored copy cannot be trusted, send it again");
  }
  return base::Ok{};
}

std::string Refusal(long status, const Transfer& t, const std::vector<std::string>& secrets) {
  std::string text = "the storage refused the upload: HTTP " + std::to_string(status);
  if (status >= 300 && status < 400) {
    text += " (a redirect";
    // A redirect target may carry a signature of its own, so it is shown without its query.
    if (t.location) text += " to " + AddressWithoutQuery(*t.location);
    text += ", not followed)";
  }
  if (!t.body_start.empty()) text += ": " + Scrubbed(ShownBody(t.body_start), secrets);
  return text;
}

// How often a transfer that waits on its peer looks at the watch's stop:
// libcurl's own progress callback comes only once a second then.
constexpr int kStopLookMs = 50;

// The transfer run through a multi handle, so that a stop is seen within
// kStopLookMs whatever the peer does.
CURLcode Perform(CURL* easy, Transfer& transfer) {
  struct MultiFree {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
  };
  std::unique_ptr<CURLM, MultiFree> multi(curl_multi_init());
  if (!multi || curl_multi_add_handle(multi.get(), easy) != CURLM_OK) return CURLE_OUT_OF_MEMORY;
  CURLcode result = CURLE_OK;
  for (int running = 1; running != 0;) {
    if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
      result = CURLE_OUT_OF_MEMORY;
      break;
    }
    if (running == 0) break;
    // Asked after each round, at most kStopLookMs of waiting apart, because OnProgress may not be
    // called while the peer is silent.
    if (transfer.watch.stop && transfer.watch.stop()) {
      transfer.fault = "the upload was stopped";
      result = CURLE_ABORTED_BY_CALLBACK;
      break;
    }
    curl_multi_poll(multi.get(), nullptr, 0, kStopLookMs, nullptr);
  }
  // The transfer's verdict arrives only as a message, and its result must be copied before the
  // handle is removed, which invalidates the message. After a stop there is none, so the result
  // set in the loop stands.
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(multi.get(), &left)) {
    if (message->msg == CURLMSG_DONE) result = message->data.result;
  }
  // The multi handle does not own the easy one. It is detached before the multi handle is freed,
  // and the caller can still ask it for the status code.
  curl_multi_remove_handle(multi.get(), easy);
  return result;
}

}  // namespace

std::chrono::milliseconds UploadTimeLimit(std::uint64_t size) {
  constexpr std::uint64_t kSlowestBytesPerSecond = 64 * 1024;
  // Whole seconds and remainder are converted separately, so that `size` is never multiplied by
  // 1000 as a whole, which could overflow. For 98304 bytes that is 1000 + 500 ms on top of the
  // five minutes.
  return std::chrono::minutes(5) +
         std::chrono::milliseconds(size / kSlowestBytesPerSecond * 1000 +
                                   size % kSlowestBytesPerSecond * 1000 / kSlowestBytesPerSecond);
}

std::string AddressWithoutQuery(const std::string& url) {
  return RedactUrl(url.substr(0, url.find_first_of("?#")));
}

base::Result<UploadReceipt> PutFile(const std::string& url, const platform::UploadFile& file,
                                    const UploadOptions& options, const UploadWatch& watch) {
  const std::string shown = "PUT " + AddressWithoutQuery(url) + ": ";
  if (base::Status usable = CheckAddress(url, options); !usable) return base::Fail(usable.error());
  const std::vector<std::string> secrets = SecretsOf(url);
  curl::Easy easy(options.extra_ca_file);
  if (!easy) return base::Fail(shown + curl_easy_strerror(CURLE_OUT_OF_MEMORY));
  // The options set below point at this function's locals, so the handle must not be kept for
  // another request.
  easy.Discard();
  Transfer transfer{file, options, watch};
  tls::CaFile ca{options.extra_ca_file};
  std::array<char, CURL_ERROR_SIZE> detail{};
  if (!easy.SendHeaderLines(HeaderLinesFor(options))) {
    return base::Fail(shown + curl_easy_strerror(CURLE_OUT_OF_MEMORY));
  }
  if (CURLcode set = Configure(easy, url, transfer, ca, detail.data()); set != CURLE_OK) {
    return base::Fail(shown + curl_easy_strerror(set));
  }
  const CURLcode result = Perform(easy.get(), transfer);
  if (result != CURLE_OK) {
    // The most specific cause wins: a reason left by our side, then an unreadable CA file, then
    // libcurl's general text with its detail in parentheses.
    std::string message = transfer.fault.value_or(curl_easy_strerror(result));
    if (!transfer.fault && tls::CaFileRefused(ca, result)) {
      message =
          "no PEM certificate could be read from the CA file \"" + options.extra_ca_file + "\"";
    } else if (!transfer.fault && detail[0] != '\0') {
      std::string_view more(detail.data());
      while (!more.empty() && more.back() == '\n') more.remove_suffix(1);
      message += " (" + std::string(more) + ")";
    }
    return base::Fail(Scrubbed(shown + message, secrets));
  }
  long status = 0;
  curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &status);
  if (status < 200 || status > 299) return base::Fail(shown + Refusal(status, transfer, secrets));
  // A storage may answer 2xx without reading the body to its end; such a reply does not prove that
  // the file arrived.
  if (transfer.read != file.size()) {
    return base::Fail(shown + "the storage answered before the whole file was sent (" +
                      std::to_string(transfer.read) + " of " + std::to_string(file.size()) +
                      " bytes)");
  }
  // Checked last, once the storage has answered, so that a change at any time during the sending
  // is covered.
  if (base::Status same = CheckUnchanged(file); !same) return base::Fail(shown + same.error());
  return UploadReceipt{status, file.size()};
}

}  // namespace common::http
