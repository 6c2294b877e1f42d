#include "common/http/brotli_decoder.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace common::http {

// The decoder's state (tens of kilobytes of tables) is made at the first
// piece of a stream: every exchange has a decoder, few replies are Brotli.
BrotliDecoder::BrotliDecoder() = default;

BrotliDecoder::~BrotliDecoder() {
  if (state_ != nullptr) BrotliDecoderDestroyInstance(state_);
}

namespace {

class StringOutput : public BrotliDecoder::Output {
 public:
  explicit StringOutput(std::string& out) : out_(out) {}
  [[nodiscard]] std::size_t size() const override { return out_.size(); }
  void Append(std::string_view bytes) override { out_.append(bytes); }

 private:
  std::string& out_;
};

}  // namespace

BrotliDecoder::Outcome BrotliDecoder::Decode(std::string_view input, std::string& out,
                                             std::size_t max_out) {
  StringOutput output(out);
  return Decode(input, output, max_out);
}

BrotliDecoder::Outcome BrotliDecoder::Decode(std::string_view input, Output& out,
                                             std::size_t max_out) {
  // The decoder hands out what it holds only when it runs out of input; on a
  // fault it drops it. Small slices keep the loss on a malformed stream to
  // what the last slice decoded.
  constexpr size_t kSlice = 64;
  if (state_ == nullptr && outcome_) {
    state_ = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
    if (state_ == nullptr) outcome_ = base::Fail(Fault{false, "cannot start a Brotli decoder"});
  }
  for (size_t start = 0; start < input.size() && !finished_ && outcome_; start += kSlice) {
    outcome_ = DecodeSlice(input.substr(start, kSlice), out, max_out);
  }
  return outcome_;
}

BrotliDecoder::Outcome BrotliDecoder::DecodeSlice(std::string_view input, Output& out,
                                                  std::size_t max_out) {
  const auto* next_in = reinterpret_cast<const uint8_t*>(input.data());
  size_t available_in = input.size();
  std::array<uint8_t, 16384> buffer;
  while (true) {
    uint8_t* next_out = buffer.data();
    size_t available_out = buffer.size();
    BrotliDecoderResult result = BrotliDecoderDecompressStream(state_, &available_in, &next_in,
                                                               &available_out, &next_out, nullptr);
    const auto produced = static_cast<size_t>(next_out - buffer.data());
    const size_t room = max_out - std::min(max_out, out.size());
    out.Append({reinterpret_cast<const char*>(buffer.data()), std::min(produced, room)});
    if (produced > room) return base::Fail(Fault{true, {}});
    switch (result) {
      case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
        continue;
      case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
        return base::Ok{};
      case BROTLI_DECODER_RESULT_SUCCESS:
        finished_ = true;
        return base::Ok{};
      case BROTLI_DECODER_RESULT_ERROR:
      default: {
        std::string code = BrotliDecoderErrorString(BrotliDecoderGetErrorCode(state_));
        if (code.rfind("_ERROR_", 0) == 0) code.erase(0, 7);
        return base::Fail(Fault{false, "malformed Brotli stream (" + code + ")"});
      }
    }
  }
}

}  // namespace common::http
