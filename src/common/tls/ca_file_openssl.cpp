#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include "common/tls/ca_file.hpp"
#include "platform/platform.hpp"

namespace common::tls {
namespace {

// Looked for once: the places hardly change while the server runs, and a
// handle is configured many times.
const base::Result<platform::CaStore>& SystemStore() {
  static const base::Result<platform::CaStore> store = platform::FindCaStore();
  return store;
}

const char* OrNull(const std::string& text) {
  return text.empty() ? nullptr : text.c_str();
}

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

CURLcode TrustSystemStore(CURL* easy) {
  const base::Result<platform::CaStore>& store = SystemStore();
  const char* file = store ? OrNull(store.value().file) : nullptr;
  const char* directory = store ? OrNull(store.value().directory) : nullptr;
  CURLcode result = curl_easy_setopt(easy, CURLOPT_CAINFO, file);
  if (result == CURLE_OK) result = curl_easy_setopt(easy, CURLOPT_CAPATH, directory);
  return result;
}

std::string SystemStoreFault(CURLcode result) {
  const base::Result<platform::CaStore>& store = SystemStore();
  if (store || (result != CURLE_PEER_FAILED_VERIFICATION && result != CURLE_SSL_CACERT_BADFILE)) {
    return "";
  }
  return store.error();
}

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
