#pragma once

#include <cstddef>
#include <optional>

#include <nlohmann/json.hpp>

namespace service {

// The members one call sends: a JSON document the caller holds (an object,
// or anything else, which a call treats as none), or none at all. It refers
// to the document without copying it, so a huge argument is never held
// twice; the document must outlive the call.
class Params {
 public:
  constexpr Params() = default;
  constexpr Params(std::nullptr_t) {}
  explicit Params(const nlohmann::json& document) : document_(&document) {}
  // The arguments a tool call carries, absent when the client sent none.
  static Params Of(const std::optional<nlohmann::json>& arguments) {
    return arguments ? Params(*arguments) : Params();
  }

  // Only where there is a document.
  const nlohmann::json& operator*() const { return *document_; }
  const nlohmann::json* operator->() const { return document_; }
  friend bool operator==(Params params, std::nullptr_t) { return params.document_ == nullptr; }

 private:
  const nlohmann::json* document_ = nullptr;
};

}  // namespace service
