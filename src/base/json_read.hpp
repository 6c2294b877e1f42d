#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace base {

// The document `text` holds, read by a lean reader for the shapes requests
// and replies come in. It gives nullopt for anything it does not read exactly
// as nlohmann::json::parse does: any fault (so errors keep that parser's
// texts), a NUL byte, a byte order mark, nesting deeper than 128, an integer
// of 19 digits or more. The caller then asks that parser. Whatever it
// returns is the value, number kinds included, that parser would build.
std::optional<nlohmann::json> ReadJsonQuick(std::string_view text);
// The same for the one value `text` starts with; `length` is set to the bytes
// it took, and whatever follows is the caller's.
std::optional<nlohmann::json> ReadJsonQuickPrefix(std::string_view text, std::size_t& length);

// A number token as the general parser would keep it.
struct JsonNumber {
  bool whole = false;  // neither fraction nor exponent (and at most 18 digits)
  bool negative = false;
  std::uint64_t magnitude = 0;  // when whole
  double value = 0;             // when not whole
};

// A forward pass over a JSON text for checks that need no document. Each step
// consumes what it reads and returns false on anything ReadJsonQuick would
// leave to the general parser; after a false the pass is over.
class JsonScan {
 public:
  explicit JsonScan(std::string_view text) : at_(text.data()), end_(text.data() + text.size()) {}

  // The first byte of the next token, past white space; '\0' at the end.
  char Peek();
  // "true", "false" or "null".
  bool Word(std::string_view word);
  // A string, at its quote; decoded into `out` unless that is null.
  bool Text(std::string* out);
  bool Number(JsonNumber& out);
  // '{' or '[', up to the nesting limit; `empty` when its closer follows at once
  // (and is consumed).
  bool Open(char bracket, bool& empty);
  // After an object's opening or one of its values: a member's name and its ':'.
  bool Key(std::string* name);
  // After an item: `more` when a ',' followed, else the closer was consumed.
  bool Next(char closer, bool& more);
  // One whole value of any kind.
  bool Skip();
  // Nothing but white space is left.
  bool Finished();
  // Just past what was consumed.
  [[nodiscard]] const char* position() const { return at_; }

 private:
  const char* at_;
  const char* end_;
  int depth_ = 0;

  bool More() const { return at_ != end_; }
  void SkipSpace();
  bool Escape(std::string* out);
  int CodeUnit();
  bool Digits();
};

}  // namespace base
