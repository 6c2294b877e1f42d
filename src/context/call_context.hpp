#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

// The keys travel with the context: whoever holds one can name its values.
#include "context/keys.hpp"

namespace orvane {

// Immutable chain of text values that travels with one tool call. Deriving a
// context never changes the one it came from, so a middleware can hand a
// richer context to the next handler while its caller keeps its own.
class CallContext {
 public:
  CallContext() = default;

  [[nodiscard]] CallContext WithValue(std::string_view key, std::string value) const {
    CallContext derived;
    derived.node_ = std::make_shared<const Node>(Node{std::string(key), std::move(value), node_});
    return derived;
  }

  // The newest value under key; empty text when the key was never set.
  [[nodiscard]] std::string Value(std::string_view key) const {
    for (const Node* n = node_.get(); n != nullptr; n = n->parent.get()) {
      if (n->key == key) return n->value;
    }
    return {};
  }

 private:
  struct Node {
    std::string key;
    std::string value;
    std::shared_ptr<const Node> parent;
  };
  std::shared_ptr<const Node> node_;
};

}  // namespace orvane
