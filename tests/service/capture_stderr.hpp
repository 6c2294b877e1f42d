#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/temp_dir.hpp"

namespace testing_util {

// Sends file descriptor 2 to a temporary file while alive, so a test can read
// exactly the log lines the code under test wrote.
class CaptureStderr {
 public:
  CaptureStderr() {
    char name[] = "/tmp/orvane-stderr-XXXXXX";
    int fd = ::mkstemp(name);
    path_ = name;
    std::fflush(stderr);
    saved_ = ::dup(2);
    ::dup2(fd, 2);
    ::close(fd);
  }
  ~CaptureStderr() {
    Restore();
    ::unlink(path_.c_str());
  }
  CaptureStderr(const CaptureStderr&) = delete;
  CaptureStderr& operator=(const CaptureStderr&) = delete;

  // Everything written so far.
  std::string Text() const { return testsupport::ReadBytes(path_); }

  void Restore() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    ::dup2(saved_, 2);
    ::close(saved_);
    saved_ = -1;
  }

 private:
  std::string path_;
  int saved_ = -1;
};

}  // namespace testing_util
