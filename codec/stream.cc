// stream.cc -- sealing, opening, compression and decompression in pieces.

#include <tovik/blowfish.h>
#include <tovik/status.h>
#include <tovik/stream.h>
#include <zlib.h>

#include <algorithm>

#include "codec/blowfish_internal.h"
#include "codec/sealing_internal.h"
#include "codec/zlib_internal.h"

namespace tovik {
namespace {

// Whole groups of 24 bytes: three cipher blocks and four Base64 groups, so
// pieces seal and open without fill or padding between them.
constexpr size_t kPlainPiece = 24 * 2730;
constexpr size_t kSealedPiece = kPlainPiece / 3 * 4;

// Room added to the output per zlib call.
constexpr size_t kOutputStep = size_t{1} << 16;

using internal::kMaxZlibPiece;

// Feed hands |stream| the next piece of |in| from |fed| once it has taken
// the last one.
void Feed(z_stream& stream, std::string_view in, size_t& fed) {
  if (stream.avail_in != 0 || fed == in.size()) return;
  const size_t piece = std::min(in.size() - fed, kMaxZlibPiece);
  stream.next_in = internal::ZlibInput(in.data() + fed);
  stream.avail_in = static_cast<uInt>(piece);
  fed += piece;
}

// Room gives |stream| kOutputStep bytes of room at the end of |out|.
void Room(z_stream& stream, std::string& out, size_t used) {
  out.resize(used + kOutputStep);
  stream.next_out = reinterpret_cast<Bytef*>(out.data() + used);
  stream.avail_out = static_cast<uInt>(kOutputStep);
}

// Collect runs |step| over |in| a piece at a time: whole pieces straight
// from |in|, the rest gathered in |pending| until it makes a piece.
template <typename Step>
void Collect(std::string_view in, std::string& pending, size_t piece,
             Step step) {
  while (!in.empty()) {
    if (pending.empty() && in.size() >= piece) {
      step(in.substr(0, piece));
      in.remove_prefix(piece);
      continue;
    }
    const size_t take = std::min(piece - pending.size(), in.size());
    pending.append(in.substr(0, take));
    in.remove_prefix(take);
    if (pending.size() == piece) {
      step(std::string_view(pending));
      pending.clear();
    }
  }
}

// OpenPiece opens |piece| under |key| as DecryptText does and appends it to
// |out|. Returns false when an "=" ended decoding inside it.
bool OpenPiece(const Key& key, std::string_view piece, std::string& out) {
  return internal::OpenAppend(internal::KeyAccess::Context(key), piece, out) ==
         piece.size() / 4 * 3;
}

}  // namespace

void TextSealer::Update(std::string_view in, std::string& out) {
  const BlowfishContext& context = internal::KeyAccess::Context(key_);
  Collect(in, pending_, kPlainPiece, [&](std::string_view piece) {
    internal::SealAppend(context, piece, out);
  });
}

void TextSealer::Finish(std::string& out) {
  internal::SealAppend(internal::KeyAccess::Context(key_), pending_, out);
  pending_.clear();
}

void TextOpener::Update(std::string_view in, std::string& out) {
  if (ended_) return;
  Collect(in, pending_, kSealedPiece, [this, &out](std::string_view piece) {
    if (!ended_ && !OpenPiece(key_, piece, out)) ended_ = true;
  });
  if (ended_) pending_.clear();
}

void TextOpener::Finish(std::string& out) {
  if (!ended_) OpenPiece(key_, pending_, out);
  pending_.clear();
  ended_ = false;
}

struct Deflater::State {
  z_stream stream{};
};

Deflater::Deflater(int level, uint64_t max_output)
    : state_(std::make_unique<State>()), max_output_(max_output) {
  failed_ = deflateInit(&state_->stream, level) != Z_OK;
}

// deflateEnd is safe on a stream whose set-up failed.
Deflater::~Deflater() { deflateEnd(&state_->stream); }

int Deflater::Run(std::string_view in, std::string& out, int flush) {
  if (failed_) return kStatusCompressionFailed;
  z_stream& stream = state_->stream;
  size_t fed = 0;
  const size_t start = out.size();
  size_t used = start;
  int result;
  // Each call fills its room or takes all input; Z_FINISH goes on to the end.
  do {
    Feed(stream, in, fed);
    Room(stream, out, used);
    result = deflate(&stream, fed == in.size() ? flush : Z_NO_FLUSH);
    used += kOutputStep - stream.avail_out;
    if (result == Z_STREAM_ERROR || total_out_ + (used - start) > max_output_) {
      failed_ = true;
      break;
    }
  } while (stream.avail_out == 0 || stream.avail_in != 0 || fed < in.size() ||
           (flush == Z_FINISH && result != Z_STREAM_END));
  out.resize(used);
  total_in_ += fed - stream.avail_in;
  total_out_ += used - start;
  if (failed_) {
    out.resize(start);
    return kStatusCompressionFailed;
  }
  return kStatusOk;
}

int Deflater::Update(std::string_view in, std::string& out) {
  return Run(in, out, Z_NO_FLUSH);
}

int Deflater::Finish(std::string& out) { return Run({}, out, Z_FINISH); }

struct Inflater::State {
  z_stream stream{};
};

Inflater::Inflater(int window_bits) : state_(std::make_unique<State>()) {
  failed_ = inflateInit2(&state_->stream, window_bits) != Z_OK;
}

Inflater::~Inflater() { inflateEnd(&state_->stream); }

int Inflater::Update(std::string_view in, std::string& out, size_t& taken) {
  taken = 0;
  if (failed_) return kStatusCompressionFailed;
  if (finished_) return kStatusOk;
  z_stream& stream = state_->stream;
  stream.avail_in = 0;
  size_t fed = 0;
  const size_t start = out.size();
  size_t used = start;
  for (;;) {
    Feed(stream, in, fed);
    Room(stream, out, used);
    const int result = inflate(&stream, Z_NO_FLUSH);
    used += kOutputStep - stream.avail_out;
    if (result == Z_STREAM_END) {
      finished_ = true;
      break;
    }
    // No progress: every byte given was taken and nothing is held back.
    if (result == Z_BUF_ERROR) break;
    if (result != Z_OK) {
      failed_ = true;
      data_error_ = result == Z_DATA_ERROR;
      break;
    }
    if (stream.avail_out != 0 && stream.avail_in == 0 && fed == in.size())
      break;
    if (used - start >= kMaxUpdateOutput) break;
  }
  out.resize(used);
  taken = fed - stream.avail_in;
  stream.avail_in = 0;  // the caller's bytes are not kept past this call
  total_out_ += used - start;
  return failed_ ? kStatusCompressionFailed : kStatusOk;
}

}  // namespace tovik
