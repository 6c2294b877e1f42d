#include "server/check_upload.hpp"

#include "platform/upload_file.hpp"

namespace server {
namespace {

std::string Size(std::uint64_t bytes) {
  const std::uint64_t tenths = bytes * 10 / (std::uint64_t{1} << 30);
  return std::to_string(bytes) + " bytes (" + std::to_string(tenths / 10) + "." +
         std::to_string(tenths % 10) + " GiB)";
}

CheckLine FolderLine(const std::string& root, bool first) {
  const platform::UploadRootState state = platform::ProbeUploadRoot(root);
  const std::string name = first ? "upload folder (relative paths start here)" : "upload folder";
  const std::string fix = "; fix UPLOAD_ROOTS or upload.roots";
  if (!state.exists) return {false, name, root + " does not exist (" + state.text + ")" + fix};
  if (!state.readable) return {false, name, root + " cannot be read (" + state.text + ")" + fix};
  std::string detail = root;
  if (state.resolved != root) detail += " (" + state.resolved + ")";
  return {true, name, detail + " exists and is readable"};
}

}  // namespace

std::vector<CheckLine> UploadChecks(const config::Settings& settings, bool extras_on) {
  std::vector<CheckLine> lines;
  if (settings.upload_roots.empty()) {
    // Said only to whoever turned the added tools on and misses upload_file.
    if (extras_on) {
      lines.push_back(
          {true, "upload folders",
           "none set, so upload_file is not offered (set UPLOAD_ROOTS or upload.roots)"});
    }
    return lines;
  }
  for (std::size_t i = 0; i < settings.upload_roots.size(); ++i) {
    lines.push_back(FolderLine(settings.upload_roots[i], i == 0));
  }
  lines.push_back({true, "upload size cap", Size(settings.upload_max_bytes)});
  if (!extras_on) {
    lines.push_back(
        {true, "upload_file", "not offered while tools.extras is off (set TOOLS_EXTRAS=on)"});
  }
  return lines;
}

}  // namespace server
