/*
 * Turns the caller's header map into the text lines that go out with a hop. FormHeaders validates
 * and canonicalises the names once, giving an ordered list with one entry per name; DropBodyFields
 * trims that list and HeaderLines renders it. The exact comparisons with literal names work only
 * because the names went through CanonicalHeaderKey first.
 */
#include "common/http/headers.hpp"

#include <algorithm>
#include <array>

#include "base/ascii.hpp"

namespace common::http {
namespace {

// Header fields that identify the caller to the origin it configured. They
// must never travel to another scheme, host or port through a redirect.
constexpr std::array<std::string_view, 5> kOriginBoundFields = {
    "Access_token", "Authorization", "Www-Authenticate", "Cookie", "Cookie2"};

constexpr std::array<bool, 256> kTokenChars = [] {
  std::array<bool, 256> token{};
  for (int c = '0'; c <= '9'; ++c) token[c] = true;
  for (int c = 'a'; c <= 'z'; ++c) token[c] = token[c - 'a' + 'A'] = true;
  for (char c : std::string_view("!#$%&'*+-.^_`|~")) token[static_cast<unsigned char>(c)] = true;
  return token;
}();

// The unsigned parameter keeps a negative char inside the table: byte 0xE9 reads entry 233, which
// is false, so non-ASCII text is no token.
bool IsTokenChar(unsigned char c) {
  return kTokenChars[c];
}

// Overwrites in place, so a name keeps the position where it was first set.
void SetField(HeaderFields& fields, const std::string& name, const std::string& value) {
  auto found = std::find_if(fields.begin(), fields.end(),
                            [&](const auto& field) { return field.first == name; });
  if (found == fields.end()) {
    fields.emplace_back(name, value);
  } else {
    found->second = value;
  }
}

bool HasField(const HeaderFields& fields, std::string_view name) {
  return std::any_of(fields.begin(), fields.end(), [&](const auto& field) {
    return base::EqualsIgnoringAsciiCase(field.first, name);
  });
}

// Matches canonical spelling only: "access_token" arrives as "Access_token", since an underscore
// starts no new capital.
bool IsOriginBound(std::string_view name) {
  return std::find(kOriginBoundFields.begin(), kOriginBoundFields.end(), name) !=
         kOriginBoundFields.end();
}

}  // namespace

bool IsToken(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return IsTokenChar(c); });
}

base::Result<HeaderFields> FormHeaders(const HeaderMap& given) {
  HeaderFields fields;
  fields.reserve(given.size() + 1);
  for (const auto& [raw_name, value] : given) {
    std::string name = CanonicalHeaderKey(raw_name);
    // CanonicalHeaderKey hands an invalid name back unchanged, so the check can follow it and the
    // error quotes the name as given.
    if (!IsToken(name)) return base::Fail("invalid header field name \"" + name + "\"");
    // Only the name is named: values may be credentials.
    if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
      return base::Fail("invalid value for header field \"" + name + "\"");
    }
    // Keys "Accept" and "accept" become one field here; the map yields the capital first, so the
    // value of "accept" wins.
    SetField(fields, name, value);
  }
  // Set last, so it replaces a User-Agent the caller gave.
  SetField(fields, "User-Agent", "mcp");
  return fields;
}

void DropBodyFields(HeaderFields& fields) {
  std::erase_if(fields, [](const auto& field) {
    return field.first == "Content-Type" || field.first == "Content-Length";
  });
}

std::string HeaderLines(const HeaderFields& fields, bool cross_origin) {
  std::size_t size = sizeof "Accept:\nExpect:\nContent-Type:\n";
  // The 3 covers ": " and the newline, making the total an upper bound.
  for (const auto& [name, value] : fields) size += name.size() + value.size() + 3;
  std::string lines;
  lines.reserve(size);
  for (const auto& [name, value] : fields) {
    if (cross_origin && IsOriginBound(name)) continue;
    // "Name;" is libcurl's way to send a header with an empty value.
    lines += name;
    if (value.empty()) {
      lines += ';';
    } else {
      lines += ": ";
      lines += value;
    }
    lines += '\n';
  }
  // A bare "Name:" makes libcurl leave out its own header, unlike "Name;" above, which sends an
  // empty one.
  for (std::string_view name : {"Accept", "Expect", "Content-Type"}) {
    if (HasField(fields, name)) continue;
    lines += name;
    lines += ":\n";
  }
  return lines;
}

std::string CanonicalHeaderKey(const std::string& name) {
  if (!http::IsToken(name)) return name;
  std::string canonical = name;
  bool upper = true;
  // A token is ASCII, so the letter case is ASCII's.
  for (char& c : canonical) {
    c = upper ? base::AsciiUpper(c) : base::AsciiLower(c);
    // Only a hyphen raises the next letter: "x-REQUEST-id" becomes "X-Request-Id".
    upper = c == '-';
  }
  return canonical;
}

}  // namespace common::http
