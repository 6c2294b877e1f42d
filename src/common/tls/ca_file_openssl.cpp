/*
 * Adds the configured file's CAs to the certificate store of libcurl's TLS context. TrustCaFile
 * registers the callback before the transfer, AddToStore loads the file during it and records a
 * failure in the shared CaFile, and CaFileRefused reads that record afterwards, ignoring the
 * result code.
 */
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include "common/tls/ca_file.hpp"

namespace common::tls {
namespace {

CURLcode AddToStore(CURL*, void* ssl_ctx, void* user) {
  auto& ca = *static_cast<CaFile*>(user);
  X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(ssl_ctx));
  if (store == nullptr || X509_STORE_load_file(store, ca.path.c_str()) != 1) {
    ca.unreadable = true;
    return CURLE_SSL_CACERT_BADFILE;
  }
  return CURLE_OK;
}

}  // namespace

CURLcode TrustCaFile(CURL* easy, CaFile& ca) {
  CURLcode result = curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, AddToStore);
  if (result == CURLE_OK) result = curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, &ca);
  // A cached store would carry the extra CAs over to later transfers.
  if (result == CURLE_OK) result = curl_easy_setopt(easy, CURLOPT_CA_CACHE_TIMEOUT, 0L);
  return result;
}

bool CaFileRefused(const CaFile& ca, CURLcode) {
  return ca.unreadable;
}

}  // namespace common::tls
