#include "server/check.hpp"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <iomanip>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/ascii.hpp"
#include "base/result.hpp"
#include "common/crypto/aes_gcm.hpp"
#include "common/http/redirect.hpp"
#include "common/quote.hpp"
#include "common/url.hpp"
#include "config/config.hpp"
#include "platform/platform.hpp"
#include "server/bootstrap.hpp"
#include "server/check_upload.hpp"
#include "server/view.hpp"

namespace server {
namespace {

// Writes the check lines; every line passes through Redact first, so a
// secret that some error text happens to carry is never shown. A value in a
// line is shown as common::QuotedWhenUnclear writes it.
class Report {
 public:
  static constexpr std::size_t kShortestMasked = 4;

  explicit Report(std::ostream& out) : out_(out) {}

  // A value of a few characters would blank out ordinary words and tell
  // next to nothing when shown; such values are not masked.
  void AddSecret(const std::string& secret) {
    if (secret.size() >= kShortestMasked) secrets_.push_back(secret);
  }
  // An address's password is masked wherever it stands in an address,
  // however short: ":password@" names it unmistakably.
  void AddAddressPassword(const std::string& password) {
    if (password.empty()) return;
    AddSecret(password);
    address_passwords_.push_back(password);
  }
  void Ok(const std::string& name, const std::string& detail) { Line("ok  ", name, detail); }
  void Fail(const std::string& name, const std::string& fault) {
    failed_ = true;
    Line("FAIL", name, fault);
  }
  void Skip(const std::string& name, const std::string& why) {
    failed_ = true;
    Line("skip", name, why);
  }
  [[nodiscard]] bool Failed() const { return failed_; }

 private:
  // A line break inside a value (an APP_ID, an address, an error text) would
  // start a line of its own that reads like a verdict: control bytes are
  // written as escapes.
  void Line(const char* verdict, const std::string& name, const std::string& detail) {
    out_ << verdict << "  " << name << ": " << common::EscapedControls(Redact(detail)) << "\n"
         << std::flush;
  }
  std::string Redact(std::string text) const {
    for (const std::string& password : address_passwords_) {
      text = common::Masked(std::move(text), ":" + password + "@", ":***@");
    }
    for (const std::string& secret : secrets_)
      text = common::Masked(std::move(text), secret, "***");
    return text;
  }

  std::ostream& out_;
  std::vector<std::string> secrets_;
  std::vector<std::string> address_passwords_;
  bool failed_ = false;
};

// The file named is the one the load read, asked of the configuration, so
// the check never names another file than the server's start-up takes.
bool CheckConfigFile(Report& report) {
  if (base::Status loaded = config::Load(); !loaded) {
    report.Fail("config file",
                loaded.error() + "; correct the file or point ORVANE_CONFIG elsewhere");
    return false;
  }
  const std::string& path = config::Current().config_file;
  report.Ok("config file", path.empty() ? "none; settings come from the environment only" : path);
  return true;
}

void ShowBanner(Report& report) {
  if (config::Current().banner == config::Settings::Banner::kStderr) {
    report.Ok("banner",
              "standard error (mcp.banner / MCP_BANNER = stderr); standard output "
              "carries MCP messages only");
  } else {
    report.Ok("banner",
              "standard output (mcp.banner / MCP_BANNER = stdout, the default); set "
              "stderr for a host that takes MCP messages only there");
  }
}

bool CheckView(Report& report) {
  const base::Result<mcp::AppView> view = ResultsView();
  if (!view) {
    report.Fail("results view", view.error());
    return false;
  }
  std::string domains;
  for (const std::string& domain : view.value().resource_domains) {
    domains += domains.empty() ? domain : ", " + domain;
  }
  std::string who = "off (ui.mode off)";
  if (view.value().mode == mcp::AppView::Mode::kAuto)
    who = "to hosts that declare it (ui.mode auto)";
  if (view.value().mode == mcp::AppView::Mode::kOn) who = "to every host (ui.mode on)";
  report.Ok("results view", who + "; media from " + domains);
  return true;
}

bool CheckApplication(Report& report) {
  const config::Settings& settings = config::Current();
  std::string missing;
  if (settings.app_id.empty()) missing = "APP_ID";
  if (settings.app_secret.empty()) missing += missing.empty() ? "APP_SECRET" : " and APP_SECRET";
  if (!missing.empty()) {
    report.Fail("application", missing + " not set; set them in the host's env block");
    return false;
  }
  report.Ok("application",
            "APP_ID " + common::QuotedWhenUnclear(settings.app_id) + ", APP_SECRET set");
  return true;
}

// The calls join this address with each endpoint's path and send it through
// the HTTP exchange: the check asks both, so it refuses what a call would.
bool CheckAddress(Report& report) {
  const std::string host = config::OpenApiHost();
  report.AddAddressPassword(common::PasswordAsWritten(host));
  const std::string fix = "set OPENAPI_HOST or openapi.host, e.g. https://openapi.example.com";
  if (host.empty()) {
    report.Fail("open API address", "not set; " + fix);
    return false;
  }
  if (!common::http::IsAbsoluteHttpAddress(host)) {
    report.Fail("open API address",
                common::QuotedWhenUnclear(host) + " is not an http:// or https:// address; " + fix);
    return false;
  }
  if (base::Result<std::string> joined = common::BuildAddress(host, "/"); !joined) {
    report.Fail("open API address", joined.error() + "; " + fix);
    return false;
  }
  report.Ok("open API address", common::QuotedWhenUnclear(host));
  return true;
}

// Read through the platform room, as the exchange reads it: a path outside
// ASCII opens alike on every system, and only a regular file passes.
bool CheckCaFile(Report& report) {
  const std::string path = config::Current().open_api_ca_file;
  if (path.empty()) return true;
  constexpr std::size_t kLargestBundle = std::size_t{16} << 20;
  platform::FileRead read = platform::ReadFile(path, kLargestBundle);
  if (!read) {
    report.Fail("CA file", common::QuotedWhenUnclear(path) + " cannot be read (" +
                               read.error().text + "); fix OPENAPI_CA_FILE or openapi.ca_file");
    return false;
  }
  report.Ok("CA file", common::QuotedWhenUnclear(path));
  return true;
}

// The store the exchange trusts, found as the exchange finds it. Without one
// only an https:// address with no CA file of its own cannot work.
bool CheckCaStore(Report& report) {
  const base::Result<platform::CaStore> store = platform::FindCaStore();
  if (store) {
    report.Ok("CA store", store.value().shown);
    return true;
  }
  if (!config::Current().open_api_ca_file.empty()) {
    report.Ok("CA store", store.error() + "; only openapi.ca_file is trusted");
    return true;
  }
  if (!base::EqualsIgnoringAsciiCase(common::SchemeOf(config::OpenApiHost()), "https")) {
    report.Ok("CA store", store.error() + "; an http:// address needs none");
    return true;
  }
  report.Fail("CA store", store.error());
  return false;
}

bool CheckCacheKey(Report& report) {
  const std::string& key = config::Current().token_cache_key;
  const std::string fix = "set TOKEN_CACHE_KEY or token_cache.key to 16, 24 or 32 bytes";
  if (key.empty()) {
    report.Fail("token cache key", "not set; " + fix);
    return false;
  }
  if (!common::crypto::IsKeyLength(key.size())) {
    report.Fail("token cache key", std::to_string(key.size()) + " bytes; " + fix);
    return false;
  }
  report.Ok("token cache key",
            std::to_string(key.size()) + " bytes (AES-" + std::to_string(key.size() * 8) + ")");
  return true;
}

// Probed through the platform room, which opens the token cache too: a path
// outside ASCII names the same directory for both on every system.
bool CheckSourceDir(Report& report) {
  const std::string configured = config::Current().source_dir;
  const std::string shown = configured.empty() ? "working directory" : configured;
  const base::Result<base::Ok, platform::DirectoryFault> probe =
      platform::ProbeWritableDirectory(configured.empty() ? "." : configured);
  if (probe) {
    report.Ok("SOURCE_DIR", shown + " is writable");
    return true;
  }
  const std::string writable = "; make it writable for this user";
  switch (probe.error().kind) {
    case platform::DirectoryFault::kMissing:
      report.Fail("SOURCE_DIR", shown + " does not exist; create it (it is never created for you)");
      break;
    case platform::DirectoryFault::kNotDirectory:
      report.Fail("SOURCE_DIR", shown + " is not a directory; point SOURCE_DIR at one");
      break;
    case platform::DirectoryFault::kCannotCreate:
      report.Fail("SOURCE_DIR", shown + ": cannot create a file there" + writable);
      break;
    case platform::DirectoryFault::kCannotRemove:
      report.Fail("SOURCE_DIR", shown + ": a file created there cannot be removed: " +
                                    probe.error().text + writable);
      break;
  }
  return false;
}

// The setting as the start-up reads it: a value it refuses fails here too.
bool CheckExtras(Report& report) {
  const base::Result<bool> extras = ExtrasWanted();
  if (!extras) {
    report.Fail("tools extras", extras.error() + "; set TOOLS_EXTRAS or tools.extras to on or off");
    return false;
  }
  if (!extras.value()) {
    report.Ok("tools extras", "off: the standard tools only");
    return true;
  }
  std::string names;
  for (const tools::ToolRow* row : tools::ExtraRows()) {
    names += names.empty() ? "" : ", ";
    names += row->tool.name;
  }
  if (!config::Current().upload_roots.empty()) names += ", upload_file";
  report.Ok("tools extras", "on: " + names);
  return true;
}

// One "tools/call" through the assembled server, as a client's would go.
struct ToolOutcome {
  bool is_error = true;
  std::string text;
};

ToolOutcome CallTool(mcp::Server& server, const std::string& name) {
  const nlohmann::json request = {
      {"jsonrpc", "2.0"}, {"id", 1}, {"method", "tools/call"}, {"params", {{"name", name}}}};
  const auto line = server.HandleLine(request.dump());
  const nlohmann::json answer = nlohmann::json::parse(line.value_or(""), nullptr, false);
  if (!answer.is_object()) return {true, "no answer"};
  if (answer.contains("error")) return {true, answer["error"].value("message", "")};
  const nlohmann::json& result = answer.value("result", nlohmann::json::object());
  ToolOutcome outcome;
  outcome.is_error = result.value("isError", false);
  const nlohmann::json content = result.value("content", nlohmann::json::array());
  if (!content.empty() && content[0].is_object()) outcome.text = content[0].value("text", "");
  return outcome;
}

std::string UtcTime(std::int64_t seconds) {
  const std::time_t time = static_cast<std::time_t>(seconds);
  const std::tm* utc = std::gmtime(&time);
  if (utc == nullptr) return std::to_string(seconds);
  std::ostringstream text;
  text << std::put_time(utc, "%Y-%m-%d %H:%M:%S UTC");
  return text.str();
}

bool CheckToken(Report& report, mcp::Server& server) {
  const ToolOutcome outcome = CallTool(server, "get_access_token");
  const nlohmann::json reply = nlohmann::json::parse(outcome.text, nullptr, false);
  const nlohmann::json data = reply.is_object() ? reply.value("data", nlohmann::json()) : nullptr;
  if (data.is_object() && data.contains("access_token")) {
    report.AddSecret(data["access_token"].is_string() ? data["access_token"].get<std::string>()
                                                      : data["access_token"].dump());
  }
  if (outcome.is_error) {
    report.Fail("access token", outcome.text +
                                    "; check APP_ID, APP_SECRET, the open API address and that "
                                    "the cache file was written with this key");
    return false;
  }
  std::string until;
  if (data.is_object() && data.contains("expire_in") && data["expire_in"].is_number_integer()) {
    until = ", valid until " + UtcTime(data["expire_in"].get<std::int64_t>());
  }
  report.Ok("access token", "obtained" + until);
  return true;
}

void CheckUserInfo(Report& report, mcp::Server& server) {
  const ToolOutcome outcome = CallTool(server, "get_user_info");
  if (outcome.is_error) {
    report.Fail("get_user_info", outcome.text +
                                     "; if the open API no longer takes the cached token, remove "
                                     "access_token.json from SOURCE_DIR to fetch a new one");
    return;
  }
  const nlohmann::json reply = nlohmann::json::parse(outcome.text, nullptr, false);
  const nlohmann::json data = reply.is_object() ? reply.value("data", nlohmann::json()) : nullptr;
  std::string account;
  if (data.is_object() && data.contains("name") && data["name"].is_string()) {
    account = ", account " + data["name"].get<std::string>();
  }
  report.Ok("get_user_info", "the open API answered" + account);
}

}  // namespace

int RunChecks(std::ostream& out) {
  Report report(out);
  if (!CheckConfigFile(report)) {
    report.Skip("other checks", "they need the configuration");
    return 1;
  }
  const config::Settings& settings = config::Current();
  report.AddSecret(settings.app_secret);
  report.AddSecret(settings.token_cache_key);

  ShowBanner(report);
  // Each runs even when an earlier one failed, so one run shows every fault.
  bool ready = CheckView(report);
  ready = CheckApplication(report) && ready;
  ready = CheckAddress(report) && ready;
  ready = CheckCaStore(report) && ready;
  ready = CheckCaFile(report) && ready;
  ready = CheckCacheKey(report) && ready;
  ready = CheckSourceDir(report) && ready;
  ready = CheckExtras(report) && ready;
  // A faulty upload folder fails the check but keeps nothing else from working.
  const base::Result<bool> extras = ExtrasWanted();
  for (const CheckLine& line : UploadChecks(settings, extras && extras.value())) {
    line.ok ? report.Ok(line.name, line.detail) : report.Fail(line.name, line.detail);
  }
  if (!ready) {
    report.Skip("access token", "fix the settings above first");
    report.Skip("get_user_info", "fix the settings above first");
    return 1;
  }
  mcp::Server server = NewServer();
  if (!CheckToken(report, server)) {
    report.Skip("get_user_info", "needs an access token");
    return 1;
  }
  CheckUserInfo(report, server);
  return report.Failed() ? 1 : 0;
}

}  // namespace server
