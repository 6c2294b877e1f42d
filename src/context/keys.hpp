#pragma once

// The keys of the call context. The MCP layer and the open API client share
// these without knowing each other; the texts are the ones the first version
// of this server used.

#include <string_view>

namespace orvane::keys {

inline constexpr std::string_view kAccessToken = "access_token";
// The token reply that carried the access token, which the token tool answers with.
inline constexpr std::string_view kAccessTokenReply = "accessTokenReply";

}  // namespace orvane::keys
