/*
 * Builds the refusals that the upload checks return, and holds the path and read helpers that do
 * not depend on one system. Each specific refusal words its own sentence and passes it to Refuse,
 * which pairs it with the rule that was broken. The two UploadFile methods rest on a separator set
 * and a single-read primitive defined per system. Nothing here opens a file or keeps state between
 * calls.
 */
#include "platform/upload_rules.hpp"

#include <string>
#include <utility>

namespace platform {

// Empty pieces are dropped, so leading, trailing or doubled separators do no harm: with ';' as
// separator, "a;;b" gives "a" and "b", and an empty text gives an empty list.
std::vector<std::string> SplitPathList(const std::string& text) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(kPathListSeparator, start);
    if (end == std::string::npos) end = text.size();
    if (end > start) pieces.push_back(text.substr(start, end - start));
    // After the last piece `end` is text.size(), so `start` becomes one more than that and ends
    // the loop.
    start = end + 1;
  }
  return pieces;
}

namespace detail {
namespace {

std::string Quoted(const std::string& path) {
  return "\"" + path + "\"";
}

std::string RootList(const std::vector<std::string>& roots) {
  std::string list;
  for (const std::string& root : roots) {
    if (!list.empty()) list += ", ";
    list += Quoted(root);
  }
  return list;
}

}  // namespace

base::Failure<UploadRefusal> Refuse(UploadRule rule, std::string text) {
  return base::Fail(UploadRefusal{rule, std::move(text)});
}

base::Failure<UploadRefusal> RefuseMissing(const std::string& given, const std::string& text) {
  return Refuse(UploadRule::kMissing,
                "upload refused: " + Quoted(given) + " does not exist (" + text + ")");
}

base::Failure<UploadRefusal> RefuseOutside(const std::string& given, const std::string& resolved,
                                           const std::vector<std::string>& roots) {
  std::string where = Quoted(given);
  // A caller with no resolved path passes `given` twice, which leaves this part out.
  if (resolved != given) where += " (resolved to " + Quoted(resolved) + ")";
  return Refuse(UploadRule::kOutside, "upload refused: " + where +
                                          " is not inside an upload folder; only files inside " +
                                          RootList(roots) + " may be sent (setting upload.roots)");
}

base::Failure<UploadRefusal> RefuseNotRegular(const std::string& given, std::string_view what) {
  return Refuse(UploadRule::kNotRegular, "upload refused: " + Quoted(given) + " is " +
                                             std::string(what) +
                                             "; only a regular file can be sent");
}

base::Failure<UploadRefusal> RefuseTooLarge(const std::string& given, std::uint64_t size,
                                            std::uint64_t max_bytes) {
  return Refuse(UploadRule::kTooLarge, "upload refused: " + Quoted(given) + " has " +
                                           std::to_string(size) + " bytes, more than the " +
                                           std::to_string(max_bytes) +
                                           " allowed (setting upload.max_bytes)");
}

base::Failure<UploadRefusal> RefuseUnreadable(const std::string& given, const std::string& text) {
  return Refuse(UploadRule::kUnreadable,
                "upload refused: " + Quoted(given) + " cannot be read (" + text + ")");
}

base::Failure<UploadRefusal> RefuseChanged(const std::string& given) {
  return Refuse(UploadRule::kChanged,
                "upload refused: " + Quoted(given) +
                    " was replaced while it was checked; nothing was sent, try again");
}

// An empty root contains nothing. With root "/srv/up", "/srv/up/a" passes, but "/srv/upload" fails
// because its character at index 7 is 'l', not a separator.
bool InsideRoot(std::string_view path, std::string_view root, std::string_view separators) {
  if (root.empty() || path.size() < root.size()) return false;
  if (path.substr(0, root.size()) != root) return false;
  // Must come before the last line, which reads the character just past the root.
  if (path.size() == root.size()) return true;
  // For root "/" and path "/etc" the separator is already part of the match, and the next
  // character is 'e'.
  if (separators.find(root.back()) != std::string_view::npos) return true;
  return separators.find(path[root.size()]) != std::string_view::npos;
}

}  // namespace detail

std::string UploadFile::BaseName() const {
  const std::size_t sep = path_.find_last_of(detail::kPathSeparators);
  return sep == std::string::npos ? path_ : path_.substr(sep + 1);
}

// A result below `count` means the file ended early. A failure partway drops the count, though
// `out` may already hold earlier bytes.
base::Result<std::size_t> UploadFile::ReadAt(std::uint64_t offset, char* out,
                                             std::size_t count) const {
  std::size_t done = 0;
  while (done < count) {
    base::Result<std::size_t> got =
        detail::ReadUploadAt(handle_.get(), offset + done, out + done, count - done);
    if (!got) return base::Fail("read " + path_ + ": " + got.error());
    // Without this stop, a file shorter than the request would keep the loop running forever.
    if (got.value() == 0) break;
    done += got.value();
  }
  return done;
}

}  // namespace platform
