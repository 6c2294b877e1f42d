/*
 * Wraps an HTTP exchange and its scripted answers in short calls. A test builds a FakeReply with
 * Reply or RedirectTo, sends a request with Call, then reads the outcome through ErrorOf and the
 * recorded request through CountHeader.
 */
#pragma once

// Shorthands shared by the tests of the HTTP exchange, with the types they
// speak of; a test file takes them all with `using namespace httptest;`.

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "common/http/request.hpp"
#include "support/fake_open_api.hpp"

namespace httptest {

using common::http::Error;
using common::http::HeaderMap;
using common::http::Options;
using testsupport::FakeOpenApi;
using testsupport::FakeReply;
using testsupport::RecordedRequest;

inline common::http::Response Call(const std::string& url, const std::string& method = "GET",
                                   const std::string& body = "", const HeaderMap& headers = {},
                                   const Options& options = {}) {
  return common::http::Exchange({url, method, body, headers}, options);
}

// The error's text, "" on success.
inline std::string ErrorOf(const base::Received& response) {
  return response ? std::string() : response.error();
}

inline FakeReply Reply(int status, std::string body,
                       std::vector<std::pair<std::string, std::string>> headers = {}) {
  FakeReply reply;
  reply.status = status;
  reply.body = std::move(body);
  reply.headers = std::move(headers);
  return reply;
}

// The location goes out exactly as given, so a test may pass a relative or malformed one.
inline FakeReply RedirectTo(const std::string& location, int status = 302) {
  return Reply(status, "<a>moved</a>", {{"Location", location}});
}

// Returns how often the header occurs, not just whether it does, so a duplicate shows up as 2.
inline int CountHeader(const RecordedRequest& request, const std::string& name) {
  return static_cast<int>(
      std::count_if(request.headers.begin(), request.headers.end(), [&](const auto& header) {
        // The four-iterator form also compares lengths: Accept does not match Accept-Encoding, and
        // neither text is read past its end.
        return std::equal(name.begin(), name.end(), header.first.begin(), header.first.end(),
                          [](char a, char b) { return std::tolower(a) == std::tolower(b); });
      }));
}

}  // namespace httptest
