// A small fake of the open API for the benchmark: HTTP and HTTPS listeners on
// 127.0.0.1 with ephemeral ports. It hands out one fixed token and answers
// GET /open/v1/user_info for that token, and GET /open/v1/video with a video
// that is never done (for the wait's poll, bench/wait_poll.sh; one line on
// standard error per such request). Prints its two base URLs as one JSON
// line, then serves until its standard input closes.
//
//   fake_api CERT.pem KEY.pem
#include <httplib.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <thread>

namespace {

constexpr const char* kToken = "bench-token";

void Route(httplib::Server& server) {
  server.set_keep_alive_max_count(1 << 30);
  server.set_keep_alive_timeout(300);
  // Headers and body leave in separate writes; without this the body waits
  // for the client's delayed ACK.
  server.set_tcp_nodelay(true);
  server.Post("/open/v1/access_token", [](const httplib::Request&, httplib::Response& res) {
    const long long expire = static_cast<long long>(std::time(nullptr)) + 86400;
    res.set_content(std::string(R"({"code":0,"msg":"ok","data":{"access_token":")") + kToken +
                        R"(","expire_in":)" + std::to_string(expire) + "}}",
                    "application/json");
  });
  server.Get("/open/v1/user_info", [](const httplib::Request& req, httplib::Response& res) {
    if (req.get_header_value("access_token") != kToken) {
      res.set_content(R"({"code":10001,"msg":"invalid access_token"})", "application/json");
      return;
    }
    res.set_content(
        R"({"code":0,"msg":"ok","data":{"name":"bench user","id":"u-1","custom_person_nums":1,)"
        R"("custom_person_limit":10,"video_create_seconds":30,"video_create_limit":3600}})",
        "application/json");
  });
  server.Get("/open/v1/video", [](const httplib::Request&, httplib::Response& res) {
    std::fprintf(stderr, "video\n");
    res.set_content(
        R"({"code":0,"msg":"ok","data":{"id":"v-1","status":1,"progress":40,"video_url":""}})",
        "application/json");
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s CERT.pem KEY.pem\n", argv[0]);
    return 2;
  }
  httplib::Server http;
  httplib::SSLServer https(argv[1], argv[2]);
  if (!https.is_valid()) {
    std::fprintf(stderr, "cannot load %s / %s\n", argv[1], argv[2]);
    return 1;
  }
  Route(http);
  Route(https);
  const int http_port = http.bind_to_any_port("127.0.0.1");
  const int https_port = https.bind_to_any_port("127.0.0.1");
  std::thread serve_http([&] { http.listen_after_bind(); });
  std::thread serve_https([&] { https.listen_after_bind(); });
  std::printf("{\"http\":\"http://127.0.0.1:%d\",\"https\":\"https://127.0.0.1:%d\"}\n", http_port,
              https_port);
  std::fflush(stdout);
  char sink[256];
  while (::read(STDIN_FILENO, sink, sizeof sink) > 0) {
  }
  http.stop();
  https.stop();
  serve_http.join();
  serve_https.join();
}
