#pragma once

// A PUT of one local file's bytes to a pre-signed object-storage address,
// streamed from the open file: memory stays flat whatever the file's size.
// The address carries a signature in its query, so the query never reaches
// an error text (nor anything else this code writes).

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "base/result.hpp"
#include "platform/upload_file.hpp"

namespace common::http {

// What the caller of a long transfer watches it with. Both may be empty.
struct UploadWatch {
  // Asked often (at least once a second); true abandons the transfer.
  std::function<bool()> stop;
  // Bytes sent of the file's size, at most every `progress_every` and once
  // when the last byte went.
  std::function<void(std::uint64_t sent, std::uint64_t total)> progress;
  std::chrono::milliseconds progress_every{250};
};

// A transfer that moves fewer than this many bytes in `stall` ends.
inline constexpr std::uint64_t kStallBytes = 1024;

struct UploadOptions {
  std::string content_type;  // sent as Content-Type; "" sends none
  // PEM bundle of extra trusted CAs, added to the system store; empty for none.
  std::string extra_ca_file;
  // Whether a plain http address is taken (only where the open API itself is
  // reached over plain http); https is always taken.
  bool allow_plain_http = false;
  std::chrono::milliseconds stall{std::chrono::seconds(60)};
  // The whole transfer's bound; UploadTimeLimit(size) unless a caller knows better.
  std::chrono::milliseconds total{0};
};

// Generous for a slow uplink, finite for a peer that trickles forever: a
// few minutes plus the file's size at 64 KiB/s.
std::chrono::milliseconds UploadTimeLimit(std::uint64_t size);

// The address as it may be shown: without query or fragment, any password
// hidden.
std::string AddressWithoutQuery(const std::string& url);

struct UploadReceipt {
  long status = 0;          // the storage's 2xx
  std::uint64_t bytes = 0;  // sent, the file's whole size
};

// PUT `file` to `url` with Content-Length, `options.content_type` and
// User-Agent "mcp", nothing else of ours. Redirects are not followed. Fails
// when the storage answers anything but 2xx (the status and the start of its
// body), when the transfer stalls, outlasts its bound or is stopped, when the
// file's size or time stamp changes before its last byte has been
// acknowledged, and on every transport or TLS fault.
base::Result<UploadReceipt> PutFile(const std::string& url, const platform::UploadFile& file,
                                    const UploadOptions& options, const UploadWatch& watch = {});

}  // namespace common::http
