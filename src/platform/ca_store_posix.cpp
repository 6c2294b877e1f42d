// The platform room's search for the system's CA certificates on POSIX
// systems, in the order the language runtimes look.

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <string>
#include <string_view>

#include "platform/platform.hpp"

namespace platform {
namespace {

// PEM bundles, the distributions' own names first and their compatibility
// links after.
constexpr std::array<const char*, 7> kBundles = {
    "/etc/ssl/certs/ca-certificates.crt",                 // Debian, Ubuntu, Arch, Gentoo
    "/etc/pki/tls/certs/ca-bundle.crt",                   // Fedora, RHEL, CentOS
    "/etc/pki/ca-trust/extracted/pem/tls-ca-bundle.pem",  // RHEL 7 and later
    "/etc/ssl/ca-bundle.pem",                             // openSUSE, SLES
    "/etc/ssl/cert.pem",                                  // Alpine, macOS, the BSDs
    "/etc/ca-certificates/extracted/tls-ca-bundle.pem",   // Arch
    "/etc/pki/tls/cacert.pem",                            // OpenELEC
};

constexpr std::array<const char*, 2> kDirectories = {
    "/etc/ssl/certs",      // Debian, Ubuntu, openSUSE, Alpine
    "/etc/pki/tls/certs",  // Fedora, RHEL
};

bool IsBundle(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
         ::access(path.c_str(), R_OK) == 0;
}

// OpenSSL finds a CA in a directory by the hash of its subject: "89abcdef.0".
bool IsHashedName(std::string_view name) {
  if (name.size() < 10 || name[8] != '.') return false;
  for (size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (i == 8) continue;
    if (i < 8 ? !std::isxdigit(c) : !std::isdigit(c)) return false;
  }
  return true;
}

bool HoldsHashedCertificates(const std::string& path) {
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) return false;
  bool found = false;
  while (const dirent* entry = ::readdir(dir)) {
    if (IsHashedName(entry->d_name)) {
      found = true;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

std::string Joined(const auto& places) {
  std::string text;
  for (const char* place : places) text += (text.empty() ? "" : ", ") + std::string(place);
  return text;
}

// An explicit choice is taken as given: a name that does not hold what it
// says is an error, never a quiet turn to another store.
base::Result<CaStore> Named(const std::string& file, const std::string& directory) {
  CaStore store;
  if (!file.empty()) {
    if (!IsBundle(file)) {
      return base::Fail("SSL_CERT_FILE names " + file +
                        ", which is not a readable, non-empty file");
    }
    store.file = file;
    store.shown = file + " (SSL_CERT_FILE)";
  }
  if (!directory.empty()) {
    if (!HoldsHashedCertificates(directory)) {
      return base::Fail("SSL_CERT_DIR names " + directory +
                        ", which is not a directory of certificates under hashed names");
    }
    store.directory = directory;
    store.shown += (store.shown.empty() ? "" : " and ") + directory + " (SSL_CERT_DIR)";
  }
  return store;
}

}  // namespace

base::Result<CaStore> FindCaStore() {
  const std::string file = GetEnv("SSL_CERT_FILE");
  const std::string directory = GetEnv("SSL_CERT_DIR");
  if (!file.empty() || !directory.empty()) return Named(file, directory);
  for (const char* bundle : kBundles) {
    if (IsBundle(bundle)) return CaStore{bundle, "", bundle};
  }
  for (const char* place : kDirectories) {
    if (HoldsHashedCertificates(place)) return CaStore{"", place, place};
  }
  return base::Fail(
      "no CA certificates found: SSL_CERT_FILE and SSL_CERT_DIR are not set, "
      "no bundle at " +
      Joined(kBundles) + ", no hashed certificates in " + Joined(kDirectories) +
      "; install the system's CA certificates or set SSL_CERT_FILE");
}

}  // namespace platform
