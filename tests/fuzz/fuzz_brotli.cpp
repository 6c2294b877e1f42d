// Brotli replies arrive in pieces of whatever size the connection delivers;
// decoding them piece by piece must give what decoding the whole gives, and
// the reply limit must cut both at the same byte.
//
// Input: byte 0 and 1 pick the limit, byte 2 seeds the piece sizes, the rest
// is the stream.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/http/brotli_decoder.hpp"

namespace {

using Outcome = common::http::BrotliDecoder::Outcome;

// Far above any limit picked below, low enough to keep each run quick.
constexpr std::size_t kReferenceLimit = std::size_t{1} << 20;

struct Decoded {
  Outcome outcome = base::Ok{};
  bool finished = false;
  std::string out;
};

Decoded Whole(std::string_view stream, std::size_t limit) {
  common::http::BrotliDecoder decoder;
  Decoded d;
  d.outcome = decoder.Decode(stream, d.out, limit);
  d.finished = decoder.Finished();
  return d;
}

Decoded InPieces(std::string_view stream, std::size_t limit, std::uint32_t seed) {
  common::http::BrotliDecoder decoder;
  Decoded d;
  while (!stream.empty() && d.outcome) {
    seed = seed * 1103515245u + 12345u;
    // Mostly small pieces, now and then one as large as libcurl hands over.
    std::size_t size = (seed >> 16) % 8 == 0 ? 16384 : 1 + (seed >> 8) % 97;
    std::string_view piece = stream.substr(0, size);
    stream.remove_prefix(piece.size());
    d.outcome = decoder.Decode(piece, d.out, limit);
  }
  d.finished = decoder.Finished();
  return d;
}

bool TooLarge(const Outcome& outcome) {
  return !outcome && outcome.error().too_large;
}

bool IsPrefix(const std::string& a, const std::string& b) {
  return a.size() <= b.size() && b.compare(0, a.size(), a) == 0;
}

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::size_t limit = 1 + ((std::size_t{data[0]} << 8) | data[1]);
  const std::uint32_t seed = data[2];
  const std::string_view stream(reinterpret_cast<const char*>(data) + 3, size - 3);

  const Decoded whole = Whole(stream, limit);
  const Decoded pieces = InPieces(stream, limit, seed);
  Require(whole.out.size() <= limit && pieces.out.size() <= limit);
  // Where the decoder hands out what it holds depends on the pieces, so a
  // stream that stops early (cut short, faulty or over the limit) may leave
  // either side ahead; what both hold is still the same text.
  Require(IsPrefix(whole.out, pieces.out) || IsPrefix(pieces.out, whole.out));
  const bool whole_complete = whole.outcome && whole.finished;
  const bool pieces_complete = pieces.outcome && pieces.finished;
  // A whole stream under the limit must come out whole however it arrives.
  Require(whole_complete == pieces_complete);
  if (whole_complete) Require(whole.out == pieces.out);
  if (TooLarge(whole.outcome)) Require(whole.out.size() == limit);
  if (TooLarge(pieces.outcome)) Require(pieces.out.size() == limit);

  // The limit must not cut a stream that fits under it.
  const Decoded reference = Whole(stream, kReferenceLimit);
  if (reference.outcome) {
    if (reference.out.size() <= limit) {
      Require(whole.outcome && whole.out == reference.out);
    } else {
      Require(TooLarge(whole.outcome));
      Require(IsPrefix(whole.out, reference.out));
    }
  }
  return 0;
}
