// The streaming PUT against the fake object store: the faults that take a
// storage's own time (a stall), the watch's stop and progress, and a file
// that changes under the transfer.

#include "common/http/upload.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/fake_object_store.hpp"
#include "support/temp_dir.hpp"

namespace {

using namespace std::chrono_literals;
using common::http::PutFile;
using common::http::UploadOptions;
using common::http::UploadWatch;
using testsupport::FakeObjectStore;
using testsupport::StoreBehaviour;

class PutFileTest : public ::testing::Test {
 protected:
  platform::UploadFile Open(const std::string& name, const std::string& bytes) {
    const std::string path = dir_.Write(name, bytes);
    auto file = platform::OpenUploadFile(path, {{dir_.path()}, std::uint64_t{1} << 40});
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one. After a failure the test therefore goes on with a default
    // UploadFile.
    EXPECT_TRUE(file) << (file ? "" : file.error().text);
    return file ? std::move(file).value() : platform::UploadFile{};
  }

  static UploadOptions Plain() {
    UploadOptions options;
    options.allow_plain_http = true;
    options.content_type = "video/mp4";
    return options;
  }

  // Declared before the store, so it is destroyed after it.
  testsupport::TempDir dir_;
  FakeObjectStore store_;
};

// The stall limit is the one thing here given a short value: a minute of
// silence is what the product waits.
TEST_F(PutFileTest, AStallingStorageEndsTheTransferAfterTheStallLimit) {
  // 8 MiB, 128 times the 64 KiB handed to Stall below.
  const platform::UploadFile file = Open("stall.bin", std::string(8 << 20, 's'));
  store_.Behave(StoreBehaviour::Stall(64 << 10));
  UploadOptions options = Plain();
  options.stall = 1500ms;
  const auto started = std::chrono::steady_clock::now();
  auto sent = PutFile(store_.SignedUrl("s"), file, options);
  const auto took = std::chrono::steady_clock::now() - started;
  ASSERT_FALSE(sent);
  EXPECT_NE(sent.error().find("stalled"), std::string::npos) << sent.error();
  // The signature is part of the URL and must not leak into an error text.
  EXPECT_EQ(sent.error().find(FakeObjectStore::kSignature), std::string::npos);
  // Only a lower bound is checked, so a slow machine cannot fail the test.
  EXPECT_GE(took, 1500ms);
}

TEST_F(PutFileTest, PlainHttpOnlyWhenAllowedAndNoOtherScheme) {
  const platform::UploadFile file = Open("a.bin", "abc");
  UploadOptions options = Plain();
  options.allow_plain_http = false;
  // The flag is off for all three URLs, so each must fail with the same "not https" error.
  for (const std::string& url : {store_.SignedUrl("a"), std::string("ftp://127.0.0.1/a?sig=1"),
                                 std::string("file:///etc/passwd")}) {
    auto sent = PutFile(url, file, options);
    ASSERT_FALSE(sent) << url;
    EXPECT_NE(sent.error().find("not https"), std::string::npos) << sent.error();
    EXPECT_EQ(sent.error().find("sig"), std::string::npos) << sent.error();
  }
  // The refusal has to come before the store records an upload.
  EXPECT_TRUE(store_.Uploads().empty());
}

TEST_F(PutFileTest, ProgressCountsUpToTheSizeAndStopAbandonsTheTransfer) {
  const std::uint64_t size = 32 << 20;
  const platform::UploadFile file = Open("p.bin", std::string(size, 'p'));
  std::vector<std::uint64_t> seen;
  UploadWatch watch;
  watch.progress = [&](std::uint64_t sent, std::uint64_t total) {
    EXPECT_EQ(total, size);
    seen.push_back(sent);
  };
  watch.progress_every = 0ms;
  ASSERT_TRUE(PutFile(store_.SignedUrl("p"), file, Plain(), watch));
  ASSERT_FALSE(seen.empty());
  // Equal neighbours pass, so a count may be reported twice, but it may never go back.
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_EQ(seen.back(), size);

  store_.Behave(StoreBehaviour::Stall(1 << 20));
  // Atomic because the stopper thread writes it while the transfer reads it through watch.stop.
  std::atomic<bool> stop = false;
  watch.stop = [&] { return stop.load(); };
  std::thread stopper([&] {
    std::this_thread::sleep_for(300ms);
    stop = true;
  });
  const auto started = std::chrono::steady_clock::now();
  auto sent = PutFile(store_.SignedUrl("p2"), file, Plain(), watch);
  // The join must come before the ASSERT below: a failing ASSERT returns from the test, and
  // destroying a thread that is still joinable ends the whole process.
  stopper.join();
  ASSERT_FALSE(sent);
  EXPECT_NE(sent.error().find("stopped"), std::string::npos) << sent.error();
  // The stop is set after about 300 ms, which leaves some 700 ms for the transfer to notice it and
  // return.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
  // The connection went with the transfer: the store, reading on, finds the body cut.
  store_.Release();
  // Two, because the completed upload of "p" counts as well; the abandoned one is therefore at
  // index 1.
  ASSERT_TRUE(store_.WaitForEnded(2, 5s));
  EXPECT_FALSE(store_.Uploads()[1].complete);
}

TEST_F(PutFileTest, AFileThatChangesSizeDuringTheUploadFails) {
  struct Change {
    const char* name;
    std::uintmax_t new_size;
  };
  // Both rounds start from 16 MiB: one cuts the file to 1 MiB, the other extends it to 24 MiB.
  for (const Change& change : {Change{"shrinks", 1 << 20}, Change{"grows", 24 << 20}}) {
    SCOPED_TRACE(change.name);
    const std::string name = std::string(change.name) + ".bin";
    const platform::UploadFile file = Open(name, std::string(16 << 20, 'c'));
    // The file changes once the transfer has begun.
    UploadWatch watch;
    bool changed = false;
    // The stop callback serves as a hook into the running transfer. It resizes the file on its
    // first call only, and always returns false so that the transfer carries on and has to find
    // the change itself.
    watch.stop = [&] {
      if (!changed) std::filesystem::resize_file(file.path(), change.new_size);
      changed = true;
      return false;
    };
    auto sent = PutFile(store_.SignedUrl(name), file, Plain(), watch);
    ASSERT_FALSE(sent);
    // 1 MiB is below 16 MiB, so the shrunk file must report "shorter"; 24 MiB is not, so the grown
    // one must report "changed".
    EXPECT_NE(sent.error().find(change.new_size < (16 << 20) ? "shorter" : "changed"),
              std::string::npos)
        << sent.error();
  }
}

}  // namespace
