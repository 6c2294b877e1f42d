/*
 * Cleans slash-separated paths in one pass over the text alone, without touching the file system;
 * JoinPath relies on CleanPath to tidy what it glues together.
 */
#include "common/path.hpp"

namespace common {

std::string CleanPath(std::string_view path) {
  if (path.empty()) return ".";
  const bool rooted = path[0] == '/';
  const std::size_t n = path.size();
  std::string out;
  std::size_t r = 0;
  // Length of out that ".." must not eat into: the root, or leading ".."
  // segments a relative path cannot resolve.
  std::size_t floor = 0;
  if (rooted) {
    out = "/";
    r = 1;
    floor = 1;
  }
  auto segment_end = [&](std::size_t i) { return i == n || path[i] == '/'; };
  while (r < n) {
    if (path[r] == '/') {
      ++r;
    } else if (path[r] == '.' && segment_end(r + 1)) {
      ++r;
    } else if (path[r] == '.' && path[r + 1] == '.' && segment_end(r + 2)) {
      // A lone final "." was taken above, so reading path[r + 1] stays in range.
      r += 2;
      if (out.size() > floor) {
        // Drops the last segment and its slash: "/a/b" shrinks to "/a", and "/a" to "/".
        std::size_t w = out.size() - 1;
        while (w > floor && out[w] != '/') --w;
        out.resize(w);
      } else if (!rooted) {
        if (!out.empty()) out += '/';
        out += "..";
        // Protects the kept "..": "a/../../b" gives "../b". A rooted path ignores the surplus
        // instead.
        floor = out.size();
      }
    } else {
      if ((rooted && out.size() != 1) || (!rooted && !out.empty())) out += '/';
      while (r < n && path[r] != '/') out += path[r++];
    }
  }
  return out.empty() ? "." : out;
}

std::string JoinPath(std::string_view a, std::string_view b) {
  // CleanPath would turn this into ".".
  if (a.empty() && b.empty()) return {};
  if (a.empty()) return CleanPath(b);
  if (b.empty()) return CleanPath(a);
  std::string joined(a);
  joined += '/';
  joined += b;
  return CleanPath(joined);
}

}  // namespace common
