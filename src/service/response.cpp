#include "service/response.hpp"

#include <optional>
#include <utility>

#include "base/ascii.hpp"
#include "base/json_nesting.hpp"
#include "base/json_read.hpp"
#include "base/utf8.hpp"

namespace service {
namespace {

using Json = nlohmann::json;

// The open API's texts are not guaranteed to be valid UTF-8, and a stray byte
// inside a string must not make a whole reply unreadable: each such byte is
// read as U+FFFD. The reply bytes handed back to callers stay untouched.
std::string ReplaceInvalidUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    std::size_t n = base::Utf8SequenceAt(bytes, i);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(bytes, i, n);
      i += n;
    }
  }
  return out;
}

// Drops every quote of more than one character from a reader's text. The
// parser quotes single characters it expected ('[', '-'), and whole tokens
// it could not take ("number overflow parsing '9876…'"): a token reply's
// token among them.
std::string WithoutQuotedTokens(std::string message) {
  for (std::size_t open = message.find('\''); open != std::string::npos;
       open = message.find('\'', open)) {
    std::size_t close = message.find('\'', open + 1);
    if (close == std::string::npos) close = message.size() - 1;
    if (close == open + 2) {
      open = close + 1;
      continue;
    }
    const std::size_t from = open > 0 && message[open - 1] == ' ' ? open - 1 : open;
    message.erase(from, close + 1 - from);
    open = from;
  }
  return message;
}

// nlohmann prefixes its texts with "[json.exception.parse_error.101] ", which
// tells a tool's user nothing, and ends them with "; last read: '…'", a quote
// of the reply around the fault. A token reply's quote would carry the token
// into the log and the error text, so it is cut, as is any other quote of
// the reply.
std::string ReaderMessage(const std::string& what) {
  std::string message = what;
  if (!message.empty() && message.front() == '[') {
    if (std::size_t end = message.find("] "); end != std::string::npos) message.erase(0, end + 2);
  }
  if (std::size_t quote = message.find("; last read: "); quote != std::string::npos) {
    message.erase(quote);
  }
  return WithoutQuotedTokens(std::move(message));
}

// Far deeper than any reply of the open API; as deep as a request may nest.
constexpr std::size_t kMaxReplyNesting = base::kMaxJsonNesting;

// Named as the open API's own envelope type, which error texts quote.
const model::Record& EnvelopeRecord() {
  static const model::Record record{"BaseResp", {model::Integer("code"), model::Text("msg")}};
  return record;
}

// The general parser takes a NUL byte outside a text for the end of its
// input, so a value, a NUL and anything at all would read as that value. A
// reply is all of its bytes: the first such NUL is read as the stray byte it
// is, and fails with the parser's own text for a tail after the value, as
// that tail would without the NUL. A NUL inside a text fails there already.
Json ParseWhole(std::string_view text) {
  Json doc = Json::parse(text.begin(), text.end());
  const std::size_t nul = text.find('\0');
  if (nul == std::string_view::npos) return doc;
  std::string stray(text);
  stray[nul] = '\x01';
  doc = Json::parse(stray);  // throws: the stray byte cannot follow a value
  throw Json::other_error::create(501, "reply holds a NUL byte", nullptr);
}

}  // namespace

std::string Envelope::Error() const {
  return "CODE:" + std::to_string(code) + ", MSG:" + message;
}

base::Status Envelope::CheckData(const model::FieldType* target) const {
  if (target == nullptr || !data.has_value()) return base::Ok{};
  return model::Check(*data, *target);
}

base::Result<Envelope> Envelope::Read(std::string_view bytes) {
  Json doc;
  try {
    // Almost every reply is valid UTF-8 and is read where it lies.
    if (std::optional<Json> quick = base::ReadJsonQuick(bytes)) {
      doc = std::move(*quick);
    } else if (!base::NestingWithin(bytes, kMaxReplyNesting)) {
      return base::Fail("reply nested deeper than " + std::to_string(kMaxReplyNesting) + " levels");
    } else if (base::IsValidUtf8(bytes)) {
      doc = ParseWhole(bytes);
    } else {
      doc = ParseWhole(ReplaceInvalidUtf8(bytes));
    }
  } catch (const Json::exception& e) {
    return base::Fail(ReaderMessage(e.what()));
  }
  if (base::Status fits = model::Check(doc, model::RecordOf(EnvelopeRecord())); !fits) {
    return base::Fail(fits.error());
  }
  Envelope out;
  if (doc.is_null()) return out;
  if (const Json* code = model::FindMember(doc, "code"); code != nullptr && !code->is_null()) {
    out.code = code->get<std::int64_t>();
  }
  if (const Json* msg = model::FindMember(doc, "msg"); msg != nullptr && !msg->is_null()) {
    out.message = msg->get<std::string>();
  }
  if (const Json* member = model::FindMember(doc, "data"); member != nullptr) {
    out.data = std::move(const_cast<Json&>(*member));  // doc ends here; its member can be taken
  }
  return out;
}

bool ReplyCertainlyFits(std::string_view bytes, const model::FieldType* target) {
  base::JsonScan scan(bytes);
  bool empty = false;
  if (!scan.Open('{', empty)) return false;
  bool seen_code = false, seen_msg = false, seen_data = false;
  std::string key;
  for (bool more = !empty; more;) {
    key.clear();
    if (!scan.Key(&key)) return false;
    bool fits = false;
    if (key == "code") {
      // Only a code of 0 (or none) is a success; any other goes the long way.
      base::JsonNumber code;
      fits = !std::exchange(seen_code, true) &&
             (scan.Peek() == 'n' ? scan.Word("null")
                                 : scan.Number(code) && code.whole && code.magnitude == 0);
    } else if (key == "msg") {
      fits = !std::exchange(seen_msg, true) &&
             (scan.Peek() == 'n' ? scan.Word("null") : scan.Text(nullptr));
    } else if (key == "data") {
      fits = !std::exchange(seen_data, true) &&
             (target != nullptr ? model::CertainlyFits(scan, *target) : scan.Skip());
    } else {
      // The reader finds envelope members in any letter case; such a reply is its to judge.
      fits = !base::EqualsIgnoringAsciiCase(key, "code") &&
             !base::EqualsIgnoringAsciiCase(key, "msg") &&
             !base::EqualsIgnoringAsciiCase(key, "data") && scan.Skip();
    }
    if (!fits || !scan.Next('}', more)) return false;
  }
  return scan.Finished();
}

}  // namespace service
