#pragma once

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

namespace e2e {

// Makes a directory read-only for as long as the value lives. Root writes
// through permission bits, so for root it is a read-only bind mount of the
// directory onto itself; for anyone else its mode. ok() is false when
// neither can be done here.
class ReadOnlyDir {
 public:
  explicit ReadOnlyDir(std::string path) : path_(std::move(path)) {
    namespace fs = std::filesystem;
    if (::geteuid() != 0) {
      fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_exec);
      ok_ = true;
      return;
    }
    if (::mount(path_.c_str(), path_.c_str(), nullptr, MS_BIND, nullptr) != 0) return;
    mounted_ = true;
    ok_ = ::mount(nullptr, path_.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }
  ~ReadOnlyDir() {
    if (mounted_) {
      ::umount2(path_.c_str(), MNT_DETACH);
    } else if (ok_) {
      std::filesystem::permissions(path_, std::filesystem::perms::owner_all);
    }
  }
  ReadOnlyDir(const ReadOnlyDir&) = delete;
  ReadOnlyDir& operator=(const ReadOnlyDir&) = delete;

  [[nodiscard]] bool ok() const { return ok_; }

 private:
  std::string path_;
  bool mounted_ = false;
  bool ok_ = false;
};

// A tiny tmpfs mounted on a directory for as long as the value lives, so a
// test can fill it to the last byte. ok() is false when mounting is not
// allowed here.
class TinyTmpfs {
 public:
  explicit TinyTmpfs(std::string path) : path_(std::move(path)) {
    ok_ = ::mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=64k,mode=0700") == 0;
  }
  ~TinyTmpfs() {
    if (ok_) ::umount2(path_.c_str(), MNT_DETACH);
  }
  TinyTmpfs(const TinyTmpfs&) = delete;
  TinyTmpfs& operator=(const TinyTmpfs&) = delete;

  [[nodiscard]] bool ok() const { return ok_; }

  // Writes a filler file until the file system refuses another byte.
  void Fill() const {
    std::FILE* f = std::fopen((path_ + "/filler").c_str(), "wb");
    if (f == nullptr) return;
    std::setvbuf(f, nullptr, _IONBF, 0);
    while (std::fputc('x', f) != EOF) {
    }
    std::fclose(f);
  }

 private:
  std::string path_;
  bool ok_ = false;
};

}  // namespace e2e
