#pragma once

#include <string>
#include <string_view>

struct BrotliDecoderStateStruct;

namespace common {

// Decodes a Brotli stream handed over in pieces as they arrive.
class BrotliDecoder {
 public:
  BrotliDecoder();
  ~BrotliDecoder();
  BrotliDecoder(const BrotliDecoder&) = delete;
  BrotliDecoder& operator=(const BrotliDecoder&) = delete;

  // Appends what `input` decodes to onto `out`. False once the stream proved
  // malformed; `out` then holds everything decoded before the fault. Bytes
  // after the end of a complete stream are ignored.
  bool Decode(std::string_view input, std::string& out);
  // True once a complete stream has been read.
  [[nodiscard]] bool Finished() const { return finished_; }
  [[nodiscard]] const std::string& Error() const { return error_; }

 private:
  bool DecodeSlice(std::string_view input, std::string& out);

  BrotliDecoderStateStruct* state_;
  bool finished_ = false;
  std::string error_;
};

}  // namespace common
