// The upload file's path rules the Windows way: drive letters and either
// separator, names in any letter case, links followed to their target,
// device names and drive-relative paths refused.
#ifdef _WIN32

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/upload_file.hpp"
#include "support/portable.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

class UploadPathWindows : public ::testing::Test {
 protected:
  UploadPathWindows() {
    base_ = fs::canonical(fs::path(dir_.path()));
    fs::create_directories(base_ / "Up" / "Sub");
    fs::create_directories(base_ / "Up-evil");
    testsupport::WriteBytes(base_ / "Up" / "Clip.mp4", "clip");
    testsupport::WriteBytes(base_ / "Up" / "Sub" / "b.mp4", "sub");
    testsupport::WriteBytes(base_ / "Up-evil" / "e.mp4", "evil");
    testsupport::WriteBytes(base_ / "outside.mp4", "out");
  }

  // The folder as a user types it: another letter case, forward slashes.
  platform::UploadLimits Limits() const {
    std::string root = (base_ / "up").string();
    return {{root}, 1 << 20};
  }

  std::string Native(const fs::path& path) const { return path.string(); }

  testsupport::TempDir dir_;
  fs::path base_;
};

TEST_F(UploadPathWindows, DriveLetterPathsEitherSeparatorAndAnyLetterCase) {
  for (const std::string& path :
       {Native(base_ / "Up" / "Clip.mp4"), Native(base_ / "UP" / "clip.MP4"),
        (base_ / "Up" / "Clip.mp4").generic_string(), std::string("Sub\\b.mp4"),
        std::string("Sub/../Clip.mp4")}) {
    SCOPED_TRACE(path);
    auto file = platform::OpenUploadFile(path, Limits());
    ASSERT_TRUE(file) << file.error().text;
  }
  auto file = platform::OpenUploadFile("Clip.mp4", Limits());
  ASSERT_TRUE(file);
  EXPECT_EQ(file.value().size(), 4u);
  char bytes[8] = {};
  ASSERT_TRUE(file.value().ReadAt(0, bytes, sizeof bytes));
  EXPECT_EQ(std::string(bytes), "clip");
}

TEST_F(UploadPathWindows, OutsideSiblingDevicesAndDriveRelativePathsAreRefused) {
  struct Case {
    std::string path;
    platform::UploadRule rule;
  };
  const std::string drive = base_.root_name().string();  // "C:"
  const Case cases[] = {
      {Native(base_ / "outside.mp4"), platform::UploadRule::kOutside},
      {"..\\outside.mp4", platform::UploadRule::kOutside},
      {Native(base_ / "Up-evil" / "e.mp4"), platform::UploadRule::kOutside},
      {Native(base_ / "Up" / "Sub"), platform::UploadRule::kNotRegular},
      {"\\\\.\\pipe\\orvane-test", platform::UploadRule::kNotRegular},
      {"\\\\?\\GLOBALROOT\\Device\\Null", platform::UploadRule::kNotRegular},
      {"NUL", platform::UploadRule::kNotRegular},
      {drive + "video.mp4", platform::UploadRule::kNotAbsolute},
      {Native(base_ / "Up" / "missing.mp4"), platform::UploadRule::kMissing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto file = platform::OpenUploadFile(c.path, Limits());
    ASSERT_FALSE(file);
    EXPECT_EQ(file.error().rule, c.rule) << file.error().text;
  }
}

// A symbolic link is its target: one inside admits, one out refuses (a
// junction is opened the same way, through its reparse point). Making links
// may need a privilege the test runs without; wine makes none, and there the
// end-to-end tests' links, made by Linux, show the same.
TEST_F(UploadPathWindows, SymbolicLinksAreFollowedToTheirTarget) {
  std::error_code made;
  fs::create_symlink(base_ / "outside.mp4", base_ / "Up" / "link-out.mp4", made);
  if (made) GTEST_SKIP() << "no symbolic links here: " << made.message();
  fs::create_directory_symlink(base_, base_ / "Up" / "dir-out", made);
  fs::create_symlink(base_ / "Up" / "Clip.mp4", base_ / "link-in.mp4", made);
  auto out = platform::OpenUploadFile(Native(base_ / "Up" / "link-out.mp4"), Limits());
  ASSERT_FALSE(out);
  EXPECT_EQ(out.error().rule, platform::UploadRule::kOutside) << out.error().text;
  auto through =
      platform::OpenUploadFile(Native(base_ / "Up" / "dir-out" / "outside.mp4"), Limits());
  ASSERT_FALSE(through);
  EXPECT_EQ(through.error().rule, platform::UploadRule::kOutside) << through.error().text;
  auto in = platform::OpenUploadFile(Native(base_ / "link-in.mp4"), Limits());
  ASSERT_TRUE(in) << in.error().text;
  EXPECT_EQ(in.value().BaseName(), "Clip.mp4");
}

}  // namespace

#endif  // _WIN32
