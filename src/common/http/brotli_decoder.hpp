#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/result.hpp"

struct BrotliDecoderStateStruct;

namespace common::http {

// Decodes a Brotli stream handed over in pieces as they arrive.
class BrotliDecoder {
 public:
  // Why a stream stopped being decoded.
  struct Fault {
    bool too_large = false;  // it decodes to more than the limit; the caller words that
    std::string text;        // otherwise: how it proved malformed
  };
  using Outcome = base::Result<base::Ok, Fault>;

  // Where decoded bytes go, in order.
  class Output {
   public:
    virtual ~Output() = default;
    [[nodiscard]] virtual std::size_t size() const = 0;
    virtual void Append(std::string_view bytes) = 0;
  };

  BrotliDecoder();
  ~BrotliDecoder();
  BrotliDecoder(const BrotliDecoder&) = delete;
  BrotliDecoder& operator=(const BrotliDecoder&) = delete;

  // Appends what `input` decodes to onto `out`, which never grows past
  // `max_out` bytes: a stream that decodes to more stops being decoded at
  // that point (a fault, too_large; `out` then holds exactly `max_out`
  // bytes), so a small hostile stream costs no more time and memory than the
  // limit allows. Once the stream proved malformed, a fault with its text;
  // `out` then holds everything decoded before it. Bytes after the end of a
  // complete stream are ignored. After a fault every later call answers the same.
  Outcome Decode(std::string_view input, Output& out, std::size_t max_out);
  Outcome Decode(std::string_view input, std::string& out, std::size_t max_out);
  // True once a complete stream has been read.
  [[nodiscard]] bool Finished() const { return finished_; }

 private:
  Outcome DecodeSlice(std::string_view input, Output& out, std::size_t max_out);

  BrotliDecoderStateStruct* state_ = nullptr;
  bool finished_ = false;
  Outcome outcome_ = base::Ok{};
};

}  // namespace common::http
