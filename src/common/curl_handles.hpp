#pragma once

#include <curl/curl.h>

#include <memory>
#include <string>

namespace common::curl {

struct UrlCleanup {
  void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};

using Url = std::unique_ptr<CURLU, UrlCleanup>;

// Header lines owned for the life of one transfer.
class HeaderList {
 public:
  HeaderList() = default;
  ~HeaderList();
  HeaderList(const HeaderList&) = delete;
  HeaderList& operator=(const HeaderList&) = delete;

  // False when memory runs out; the list keeps what it had.
  bool Append(const std::string& line);
  [[nodiscard]] curl_slist* get() const { return head_; }

 private:
  curl_slist* head_ = nullptr;
};

// One part of a parsed address; "" when it has none.
std::string UrlPart(CURLU* url, CURLUPart part, unsigned flags = 0);

// An easy handle lent for one transfer, attached to the process-wide cache of
// connections, TLS sessions and DNS answers kept for the given extra CA file.
// Connections verified against one set of trusted CAs are never handed to a
// call that trusts a different set, so each distinct file has a cache of its
// own. Handles are kept between transfers (making one costs several system
// calls and allocations) and come back with every setting cleared, so that
// nothing of one transfer reaches the next. Null when libcurl cannot make one.
class Easy {
 public:
  explicit Easy(const std::string& extra_ca_file);
  ~Easy();
  Easy(const Easy&) = delete;
  Easy& operator=(const Easy&) = delete;

  [[nodiscard]] CURL* get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }

 private:
  CURL* handle_ = nullptr;
};

}  // namespace common::curl
