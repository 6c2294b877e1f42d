#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/received.hpp"
#include "common/http/request.hpp"
#include "config/config.hpp"
#include "service/endpoints.hpp"
#include "service/params.hpp"
#include "service/response.hpp"

namespace service {

// A reply judged after one full read, with the envelope that read gave; the
// envelope is empty when the exchange or the read failed.
struct ReadReply {
  base::Received received;
  Envelope envelope;
};

// The open API as this process reaches it: its base address and the options of
// every exchange. Cheap to build; tests aim it at a fake.
class Client {
 public:
  std::string host;
  common::http::Options http;

  // One call of `endpoint` with the call's token ("" sends none); `params` is
  // dropped when the endpoint takes no arguments. The members of `adds` (an
  // object) are sent over those of `params` under the same names, and turn
  // `params` that is no object into none. The reply bytes come back on
  // failure too, and every failure writes one log line.
  base::Received Call(const Endpoint& endpoint, Params params, std::string_view access_token = {},
                      Params adds = nullptr) const;
  // The same call for a caller that needs the data's values: the reply is
  // read once, in full.
  ReadReply ReadCall(const Endpoint& endpoint, Params params,
                     std::string_view access_token = {}) const;
};

// The client the start-up settings describe, for the base address `host`.
Client ClientFor(const config::Settings& settings, std::string host);

}  // namespace service
