// One input line through the whole assembled server: every method, every tool
// of the registry with whatever arguments arrive, the access-token middleware
// and the open API client, which is pointed at a loopback port that nobody
// listens on, so each call fails fast at connect instead of leaving the host.
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "config/config.hpp"
#include "mcp/line_read.hpp"
#include "mcp/server.hpp"
#include "server/bootstrap.hpp"

namespace {

void Require(bool holds, const char* what, std::string_view answer) {
  if (holds) return;
  std::fprintf(stderr, "broken answer (%s): %.*s\n", what, static_cast<int>(answer.size()),
               answer.data());
  std::abort();
}

// A port that was free a moment ago: bound, read back, released.
int ClosedLoopbackPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    std::perror("loopback port");
    std::abort();
  }
  ::close(fd);
  return ntohs(address.sin_port);
}

mcp::Server& TheServer() {
  static mcp::Server server = server::NewServer();
  return server;
}

// A server whose one tool answers with what reached it, so that a request
// read by the plain reader and the same request read by the general one can
// be told apart by their answers. The legacy-only one answers every line as
// the server did before it learnt the 2026-07-28 era.
mcp::Server MakeEchoServer(bool modern_era) {
  mcp::Server echo("echo", "1", {mcp::WithRecovery(), mcp::WithModernEra(modern_era)});
  echo.AddTool(mcp::Tool{"echo"},
               [](const orvane::CallContext&, const mcp::CallToolRequest& request) {
                 const mcp::Json seen = {{"name", request.name},
                                         {"arguments", request.arguments.value_or(nullptr)},
                                         {"meta", request.meta}};
                 return mcp::ToolResponse::Ok(mcp::CallToolResult::Text(
                     seen.dump(-1, ' ', false, mcp::Json::error_handler_t::replace)));
               });
  return echo;
}

mcp::Server& EchoServer() {
  static mcp::Server server = MakeEchoServer(true);
  return server;
}

mcp::Server& LegacyEchoServer() {
  static mcp::Server server = MakeEchoServer(false);
  return server;
}

// Whether the line is a request or notification whose params carry one of
// the modern era's request keys, which alone select that era. Read
// by the server's own reader, which mends what the strict parser refuses
// (a lone surrogate, say).
bool CarriesModernMeta(std::string_view line) {
  const std::optional<nlohmann::json> read = mcp::jsonrpc::ReadLine(line);
  if (!read || !read->is_object()) return false;
  const nlohmann::json& message = *read;
  auto params = message.find("params");
  if (params == message.end() || !params->is_object()) return false;
  auto meta = params->find("_meta");
  if (meta == params->end() || !meta->is_object()) return false;
  for (const char* key :
       {"io.modelcontextprotocol/protocolVersion", "io.modelcontextprotocol/clientCapabilities",
        "io.modelcontextprotocol/clientInfo", "io.modelcontextprotocol/logLevel"}) {
    if (meta->contains(key)) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static char dir[] = "/tmp/orvane-fuzz-XXXXXX";
  if (::mkdtemp(dir) == nullptr) {
    std::perror("scratch directory");
    std::abort();
  }
  // An empty configuration file of its own, so that no config.toml of the
  // working directory (which libFuzzer's relative paths need) is read.
  const std::string config_file = std::string(dir) + "/config.toml";
  if (std::FILE* file = std::fopen(config_file.c_str(), "w")) std::fclose(file);
  ::setenv("ORVANE_CONFIG", config_file.c_str(), 1);
  ::setenv("SOURCE_DIR", dir, 1);
  ::setenv("APP_ID", "fuzz-app", 1);
  ::setenv("APP_SECRET", "fuzz-secret", 1);
  ::setenv("TOKEN_CACHE_KEY", "fuzz-cache-key-24-bytes!", 1);
  ::unsetenv("OPENAPI_CA_FILE");
  const std::string host = "http://127.0.0.1:" + std::to_string(ClosedLoopbackPort());
  ::setenv("OPENAPI_HOST", host.c_str(), 1);
  for (const char* proxy :
       {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"}) {
    ::unsetenv(proxy);
  }
  if (base::Status loaded = config::Load(); !loaded) {
    std::fprintf(stderr, "settings: %s\n", loaded.error().c_str());
    std::abort();
  }
  TheServer();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  // The serving loop cuts its input at line feeds; a line never holds one.
  if (line.find('\n') != std::string_view::npos) return 0;
  // A blank after the brace sends a request the plain reader would take
  // through the general one instead; the answer must be the same.
  if (line.size() > 1 && line.front() == '{') {
    const std::string spaced = "{ " + std::string(line.substr(1));
    Require(EchoServer().HandleLine(line) == EchoServer().HandleLine(spaced),
            "plain and general readers differ", line);
  }
  // The modern era changes nothing for a line without its _meta.
  if (EchoServer().HandleLine(line) != LegacyEchoServer().HandleLine(line)) {
    Require(CarriesModernMeta(line), "a line without modern _meta answered differently", line);
  }
  const std::optional<std::string> answer = TheServer().HandleLine(line);
  if (!answer) return 0;

  // Whatever came in, what goes out is one JSON-RPC answer on one line.
  Require(answer->find('\n') == std::string::npos, "line feed inside", *answer);
  const nlohmann::json parsed = nlohmann::json::parse(*answer, nullptr, false);
  Require(parsed.is_object(), "not a JSON object", *answer);
  Require(parsed.value("jsonrpc", "") == "2.0", "jsonrpc", *answer);
  // The one notification a line can bring: a subscription's acknowledgment.
  if (parsed.value("method", "") == "notifications/subscriptions/acknowledged") {
    Require(!parsed.contains("id") && parsed["params"]["notifications"].is_object(),
            "acknowledgment shape", *answer);
    return 0;
  }
  Require(parsed.contains("id"), "no id", *answer);
  Require(parsed.contains("result") != parsed.contains("error"), "result xor error", *answer);
  if (parsed.contains("error")) {
    const nlohmann::json& error = parsed["error"];
    Require(error.is_object() && error["code"].is_number_integer() && error["message"].is_string(),
            "error shape", *answer);
  }
  return 0;
}
