#pragma once

// The one way a failure crosses a room's border: a value, or the error that
// took its place. Header-only, so every room may use it.

#include <string>
#include <utility>
#include <variant>

namespace base {

// An error on its way into a Result; `Fail("text")` converts to any Result
// whose error type can be made from the text.
template <typename E>
struct Failure {
  E error;
};

template <typename E>
Failure<E> Fail(E error) {
  return Failure<E>{std::move(error)};
}
inline Failure<std::string> Fail(const char* error) {
  return Failure<std::string>{error};
}

template <typename T, typename E = std::string>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  template <typename F>
  Result(Failure<F> failure) : state_(std::in_place_index<1>, std::move(failure.error)) {}

  explicit operator bool() const { return state_.index() == 0; }

  // Only after checking that the result holds a value.
  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  T&& value() && { return std::get<0>(std::move(state_)); }
  // Only after checking that the result holds an error.
  const E& error() const { return std::get<1>(state_); }

 private:
  std::variant<T, E> state_;
};

// Success without a value.
struct Ok {};
using Status = Result<Ok>;

}  // namespace base
