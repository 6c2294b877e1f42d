#include "common/tls/ca_file.hpp"

namespace common::tls {

CURLcode TrustSystemStore(CURL*) {
  return CURLE_OK;
}

std::string SystemStoreFault(CURLcode) {
  return "";
}

// Schannel reads the file when it verifies the peer, and then trusts only the
// CAs in it.
CURLcode TrustCaFile(CURL* easy, CaFile& ca) {
  return curl_easy_setopt(easy, CURLOPT_CAINFO, ca.path.c_str());
}

bool CaFileRefused(const CaFile&, CURLcode result) {
  return result == CURLE_SSL_CACERT_BADFILE;
}

}  // namespace common::tls
