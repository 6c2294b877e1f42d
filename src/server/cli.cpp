#include "server/cli.hpp"

#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/platform.hpp"
#include "server/bootstrap.hpp"
#include "server/check.hpp"

namespace server {
namespace {

constexpr const char* kProgram = "orvane-mcp";

constexpr const char* kUsage =
    "usage: orvane-mcp [--check | --version | --help]\n"
    "\n"
    "Without arguments the server speaks MCP (JSON-RPC 2.0, one message per line)\n"
    "on standard input and output; an assistant host starts it as a child process.\n"
    "\n"
    "  --check    check the settings, reach the open API, obtain a token and call\n"
    "             get_user_info; one line per check, exit status 0 when all pass\n"
    "  --version  print the name and version\n"
    "  --help     print this text\n";

constexpr const char* kSettings =
    "\n"
    "Settings (environment, read once at start):\n"
    "  APP_ID, APP_SECRET  the application's id and secret, used to fetch a token\n"
    "  SOURCE_DIR          existing writable directory of the token cache file\n"
    "                      access_token.json (default: the working directory)\n"
    "  ENV                 deployment name; held only\n"
    "  ORVANE_CONFIG       TOML configuration file (default: ./config.toml if present)\n"
    "\n"
    "Configuration keys, each overridden by its variable:\n"
    "  openapi.host     OPENAPI_HOST     base address, e.g. https://openapi.example.com\n"
    "  token_cache.key  TOKEN_CACHE_KEY  key of the token cache: 16, 24 or 32 bytes\n"
    "  openapi.ca_file  OPENAPI_CA_FILE  optional PEM bundle of extra trusted CAs\n"
    "  mcp.banner       MCP_BANNER       where the start-up line goes: stdout (default)\n"
    "                                    or stderr, leaving stdout to MCP messages\n"
    "  tools.extras     TOOLS_EXTRAS     off (default) or on: adds wait_for_audio_task,\n"
    "                                    wait_for_video, wait_for_customised_audio and\n"
    "                                    wait_for_customised_person, which wait for a job\n"
    "  upload.roots     UPLOAD_ROOTS     folders whose files upload_file may send: a TOML\n"
    "                                    array, or one text of folders separated as in PATH\n"
    "                                    (':', on Windows ';'); relative paths start at the first\n"
    "  upload.max_bytes UPLOAD_MAX_BYTES largest file upload_file sends (default 2147483648)\n"
    "  ui.mode          UI_MODE          who gets the results view: auto (hosts that\n"
    "                                    declare it), on or off\n"
    "  ui.media_domains UI_MEDIA_DOMAINS origins the view plays media from (https:)\n";

// The name and version the server tells a client in its "initialize" answer,
// asked of the assembled server so that the two can never disagree.
std::string VersionLine() {
  mcp::Server server = NewServer();
  const auto answer =
      server.HandleLine(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{}})");
  const nlohmann::json doc = nlohmann::json::parse(answer.value_or(""), nullptr, false);
  const nlohmann::json::json_pointer pointer("/result/serverInfo");
  if (!doc.is_object() || !doc.contains(pointer)) return kProgram;
  const nlohmann::json& info = doc.at(pointer);
  return std::string(kProgram) + " " + info.value("version", "") + " (" + info.value("name", "") +
         ")";
}

// Standard output or error as a stream, unbuffered. The iostream objects are
// not used: setting them up at every start, serving included, costs about
// 50,000 instructions and 0.6 MiB of resident memory.
class StandardStreamBuf : public std::streambuf {
 public:
  using Writer = base::Status (*)(std::string_view);
  explicit StandardStreamBuf(Writer writer) : writer_(writer) {}

 protected:
  std::streamsize xsputn(const char* bytes, std::streamsize count) override {
    if (!writer_(std::string_view(bytes, static_cast<size_t>(count)))) return 0;
    return count;
  }
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    if (!writer_(std::string_view(&byte, 1))) return traits_type::eof();
    return c;
  }

 private:
  Writer writer_;
};

}  // namespace

int RunWithStandardStreams(const std::vector<std::string>& args) {
  if (args.empty()) return ServeOnStdio();
  StandardStreamBuf out_buf(platform::WriteStdout);
  StandardStreamBuf err_buf(platform::WriteStderr);
  std::ostream out(&out_buf);
  std::ostream err(&err_buf);
  return RunCommandLine(args, out, err);
}

int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // Every mode's output, not only serving's: on Windows this also keeps "\n"
  // from turning into "\r\n".
  platform::ClaimStandardStreams();
  if (args.empty()) return ServeOnStdio();
  if (args.size() == 1) {
    const std::string& arg = args.front();
    if (arg == "--version") {
      out << VersionLine() << "\n";
      return 0;
    }
    if (arg == "--help" || arg == "-h") {
      out << kUsage << kSettings;
      return 0;
    }
    if (arg == "--check") return RunChecks(out);
  }
  err << kUsage;
  return 2;
}

}  // namespace server
