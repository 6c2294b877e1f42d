#pragma once

#include <curl/curl.h>

#include <memory>
#include <string>

namespace common::curl {

struct EasyCleanup {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct UrlCleanup {
  void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};

// One transfer's handle; a fresh one per hop keeps settings from leaking.
using Easy = std::unique_ptr<CURL, EasyCleanup>;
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

// A new easy handle attached to the process-wide cache of connections, TLS
// sessions and DNS answers kept for the given extra CA file. Connections
// verified against one set of trusted CAs are never handed to a call that
// trusts a different set, so each distinct file has a cache of its own.
// Null when libcurl cannot make a handle.
Easy NewEasy(const std::string& extra_ca_file);

}  // namespace common::curl
