// stream.h -- the codec's operations over data that comes in pieces: sealing,
// opening, compression and decompression with memory that does not grow with
// the data.
//
// Each class takes its input through Update, as many times as needed, and
// appends what it can produce to |out| (never replacing what |out| held).
// Fed with a whole text in one piece, each gives exactly the bytes of the
// matching string operation (sealing.h, compression.h), which are built on
// the same code.
#ifndef TOVIK_STREAM_H_
#define TOVIK_STREAM_H_

#include <tovik/key.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tovik {

// TextSealer seals a text piece by piece, as EncryptText does at once: the
// text is enciphered and Base64-encoded in whole groups of 24 bytes (three
// cipher blocks, four Base64 groups), so every piece's sealed text joins the
// next one's; Finish seals the last, incomplete group with the zero fill.
// It seals under |key| (a copy is kept), by default the built-in key.
class TextSealer {
 public:
  explicit TextSealer(const Key& key = Key::Builtin()) : key_(key) {}
  void Update(std::string_view in, std::string& out);
  // Finish appends the sealed rest; the sealer is then ready for a new text.
  void Finish(std::string& out);

 private:
  Key key_;
  std::string pending_;  // less than one piece
};

// TextOpener opens a sealed text piece by piece, as DecryptText does at once:
// the zero fill of the last block is kept, and Base64's lenient rules hold
// (an "=" that ends decoding ends it for the rest of the text too). It opens
// under |key| (a copy is kept), by default the built-in key.
class TextOpener {
 public:
  explicit TextOpener(const Key& key = Key::Builtin()) : key_(key) {}
  void Update(std::string_view in, std::string& out);
  // Finish appends the opened rest; the opener is then ready for a new text.
  void Finish(std::string& out);

 private:
  Key key_;
  std::string pending_;  // less than one piece
  bool ended_ = false;   // an "=" ended decoding: the rest is ignored
};

// Deflater compresses into a zlib stream, as CompressString does at once.
// Output is produced as zlib releases it. With |max_output|, a stream that
// would grow longer than that fails as soon as it does.
class Deflater {
 public:
  // |level| is -1 (zlib's default) or 0 to 9; any other fails every call.
  explicit Deflater(int level, uint64_t max_output = UINT64_MAX);
  ~Deflater();
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  // Update returns kStatusOk, or kStatusCompressionFailed once the stream
  // fails (a bad level, |max_output| passed); a failed stream stays failed.
  int Update(std::string_view in, std::string& out);
  // Finish ends the stream: kStatusOk when the whole stream was written.
  int Finish(std::string& out);

  uint64_t total_in() const { return total_in_; }
  uint64_t total_out() const { return total_out_; }

 private:
  int Run(std::string_view in, std::string& out, int flush);

  struct State;
  std::unique_ptr<State> state_;
  bool failed_ = false;
  uint64_t max_output_;
  uint64_t total_in_ = 0;
  uint64_t total_out_ = 0;
};

// Inflater decompresses a zlib stream (|window_bits| 15) or raw deflate data
// (-15), as DecompressString does at once. Each Update call appends at most
// about kMaxUpdateOutput bytes and says how much of |in| it took, so that the
// caller's memory stays bounded however far the data expands: call it again
// with the rest of |in| until all is taken or the stream is finished.
class Inflater {
 public:
  static constexpr size_t kMaxUpdateOutput = size_t{1} << 18;

  explicit Inflater(int window_bits = 15);
  ~Inflater();
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  // Update inflates from |in|, appends to |out| and stores in |taken| the
  // bytes of |in| it used; bytes after the stream's end are not taken.
  // Returns kStatusOk while the data is sound (finished() tells the end), and
  // kStatusCompressionFailed for damaged or foreign data, or data that needs
  // a preset dictionary (data_error() tells damage from the rest).
  int Update(std::string_view in, std::string& out, size_t& taken);
  // finished is true once the stream's end was reached with its check.
  bool finished() const { return finished_; }
  bool data_error() const { return data_error_; }
  uint64_t total_out() const { return total_out_; }

 private:
  struct State;
  std::unique_ptr<State> state_;
  bool failed_ = false;
  bool finished_ = false;
  bool data_error_ = false;
  uint64_t total_out_ = 0;
};

}  // namespace tovik

#endif  // TOVIK_STREAM_H_
