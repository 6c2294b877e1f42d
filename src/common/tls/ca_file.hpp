#pragma once

// How the system's CAs and the configured CA file reach libcurl depends on
// its TLS backend, one source file each; the build picks exactly one. With
// OpenSSL the system's store is the one the platform finds (libcurl is told
// no place of its own), and the file's CAs are added to it. With Schannel the
// system's store is Windows' own, and the file's CAs replace it: that backend
// offers no hook into its store, only a CA file of its own.

#include <curl/curl.h>

#include <string>

namespace common::tls {

struct CaFile {
  const std::string& path;
  bool unreadable = false;  // set during the transfer when no certificate loaded
};

// Sets a new handle to trust the system's store.
CURLcode TrustSystemStore(CURL* easy);

// After a failed transfer: why the system's store took no part, when it
// could not be found and that may be the cause; "" otherwise.
std::string SystemStoreFault(CURLcode result);

// Sets `easy` to trust `ca`; `ca` must outlive the transfer.
CURLcode TrustCaFile(CURL* easy, CaFile& ca);

// After a failed transfer: whether the CA file itself was the cause.
bool CaFileRefused(const CaFile& ca, CURLcode result);

}  // namespace common::tls
