#include "server/view.hpp"

#include <array>
#include <string>
#include <string_view>

#include "config/config.hpp"

namespace server {

extern const std::string_view kResultsViewHtml;  // view/results.html, made at build time

namespace {

// The tools whose results the view shows; a name not (yet) registered costs
// nothing, so the waits are named before they exist.
constexpr std::array<std::string_view, 13> kToolsWithView = {
    "video",
    "video_list",
    "create_video",
    "wait_for_video",
    "get_audio_task_state",
    "create_audio_task",
    "wait_for_audio_task",
    "list_common_audio",
    "list_customised_audio",
    "get_customised_audio",
    "list_common_dp",
    "list_customised_person",
    "customised_person",
};

// The open API hands out its media on storage addresses whose hosts differ
// by region and bucket and are documented nowhere, so by default any https
// origin may serve pictures, audio and video; ui.media_domains narrows it.
constexpr std::string_view kDefaultMediaDomain = "https:";

bool IsHostByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.';
}

// An origin as a content security policy takes it, nothing that could end
// the directive or add another: "https:", or http(s)://host[:port] with an
// optional "*." before the host.
bool IsOrigin(std::string_view text) {
  if (text == "https:" || text == "http:") return true;
  for (std::string_view scheme : {"https://", "http://"}) {
    if (!text.starts_with(scheme)) continue;
    std::string_view rest = text.substr(scheme.size());
    if (rest.starts_with("*.")) rest.remove_prefix(2);
    const size_t colon = rest.find(':');
    std::string_view host = rest.substr(0, colon);
    if (host.empty() || host.front() == '.' || host.back() == '.') return false;
    for (char c : host)
      if (!IsHostByte(c)) return false;
    if (colon == std::string_view::npos) return true;
    std::string_view port = rest.substr(colon + 1);
    if (port.empty() || port.size() > 5) return false;
    for (char c : port)
      if (c < '0' || c > '9') return false;
    return true;
  }
  return false;
}

base::Result<mcp::AppView::Mode> ViewMode() {
  const std::string mode = config::Lookup(kViewModeKey);
  if (mode.empty() || mode == "auto") return mcp::AppView::Mode::kAuto;
  if (mode == "on") return mcp::AppView::Mode::kOn;
  if (mode == "off") return mcp::AppView::Mode::kOff;
  return base::Fail(std::string(kViewModeKey) + " must be \"auto\", \"on\" or \"off\", not \"" +
                    mode + "\"");
}

}  // namespace

base::Result<mcp::AppView> ResultsView() {
  base::Result<mcp::AppView::Mode> mode = ViewMode();
  if (!mode) return base::Fail(mode.error());
  std::vector<std::string> domains = config::LookupList(kMediaDomainsKey);
  for (const std::string& domain : domains) {
    if (!IsOrigin(domain)) {
      return base::Fail(std::string(kMediaDomainsKey) + " holds \"" + domain +
                        "\", which is not an origin such as https://media.example.com");
    }
  }
  mcp::AppView view;
  view.mode = mode.value();
  view.uri = "ui://orvane/results";
  view.name = "results";
  view.description = "视频、语音、声音与数字人结果的播放视图";
  view.html = std::string(kResultsViewHtml);
  view.resource_domains = std::move(domains);
  if (view.resource_domains.empty()) view.resource_domains.emplace_back(kDefaultMediaDomain);
  view.tools.assign(kToolsWithView.begin(), kToolsWithView.end());
  return view;
}

}  // namespace server
