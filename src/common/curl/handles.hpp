#pragma once

#include <curl/curl.h>

#include <memory>
#include <string>
#include <string_view>

namespace common::curl {

struct UrlCleanup {
  void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};

using Url = std::unique_ptr<CURLU, UrlCleanup>;

// Header lines owned for as long as a handle sends them.
class HeaderList {
 public:
  // False when memory runs out; the list keeps what it had.
  bool Append(const char* line);
  [[nodiscard]] curl_slist* get() const { return head_.get(); }

 private:
  struct Free {
    void operator()(curl_slist* head) const { curl_slist_free_all(head); }
  };
  std::unique_ptr<curl_slist, Free> head_;
};

// Sets options on one handle, recording the first that fails, so that one
// check after all of them covers every setting.
class Setter {
 public:
  explicit Setter(CURL* easy) : easy_(easy) {}
  template <typename T>
  void operator()(CURLoption option, T value) {
    CURLcode result = curl_easy_setopt(easy_, option, value);
    if (result != CURLE_OK && first_error_ == CURLE_OK) first_error_ = result;
  }
  [[nodiscard]] CURLcode first_error() const { return first_error_; }

 private:
  CURL* easy_;
  CURLcode first_error_ = CURLE_OK;
};

// One part of a parsed address; "" when it has none.
std::string UrlPart(CURLU* url, CURLUPart part, unsigned flags = 0);

// An easy handle lent for one transfer, attached to the process-wide cache of
// connections, TLS sessions and DNS answers kept for the given extra CA file.
// Connections verified against one set of trusted CAs are never handed to a
// call that trusts a different set, so each distinct file has a cache of its
// own, and handles of its own. Handles are kept between transfers with their
// settings: making one costs several system calls and allocations, and
// clearing and remaking its settings costs more than the rest of our part of a
// call. So a borrower makes the settings every transfer shares once, while
// `fresh()`, and then calls `Configured()`; it sets on every transfer each setting that may differ
// from the last one, and unsets those pointing into its own state before giving the handle back.
// Null when libcurl cannot make one.
class Easy {
 public:
  explicit Easy(const std::string& extra_ca_file);
  ~Easy();
  Easy(const Easy&) = delete;
  Easy& operator=(const Easy&) = delete;

  [[nodiscard]] CURL* get() const;
  explicit operator bool() const { return kept_ != nullptr; }
  // True until `Configured()` was called for the handle.
  [[nodiscard]] bool fresh() const;
  void Configured();
  // The handle is freed when the transfer ends instead of being kept.
  void Discard();

  // Records whether this transfer wants libcurl's progress callback; true
  // when that differs from the last transfer, so that the caller sets
  // CURLOPT_NOPROGRESS only then.
  bool SwitchProgress(bool on);

  // Sends `lines`, one header line per '\n'-ended line, with this transfer
  // and later ones until other lines are given. libcurl's list is rebuilt
  // only when the lines change. False when memory runs out; the handle then
  // sends no header lines of ours.
  bool SendHeaderLines(std::string_view lines);

  // `url` parsed with `flags`, kept with the handle while the same address
  // comes again: libcurl takes a parsed address as it stands, which spares it
  // parsing the text and printing it back on every transfer. Null when the
  // address does not parse, and for a long one, which libcurl then parses.
  CURLU* ParsedUrl(const std::string& url, unsigned flags);

  struct Kept;

 private:
  Kept* kept_ = nullptr;
};

}  // namespace common::curl
