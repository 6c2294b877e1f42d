#pragma once

// How the configured CA file reaches libcurl depends on its TLS backend, one
// source file each; the build picks exactly one. With OpenSSL the file's CAs
// are added to the system's store. With Schannel they replace it: that
// backend offers no hook into its store, only a CA file of its own.

#include <curl/curl.h>

#include <string>

namespace common::tls {

struct CaFile {
  const std::string& path;
  bool unreadable = false;  // set during the transfer when no certificate loaded
};

// Sets `easy` to trust `ca`; `ca` must outlive the transfer.
CURLcode TrustCaFile(CURL* easy, CaFile& ca);

// After a failed transfer: whether the CA file itself was the cause.
bool CaFileRefused(const CaFile& ca, CURLcode result);

}  // namespace common::tls
