// zlib_reference.cc -- one-call inflation as the reference for the codec.

#include "fuzz/zlib_reference.h"

#include <zlib.h>

#include <memory>

namespace tovik::fuzz {

ZlibAnswer ZlibInflate(std::string_view data, int window_bits) {
  // Deflate data cannot expand by more than 1032 to 1 (a 258-byte match per
  // code of two bits), so this room is never what stops inflate.
  const size_t room = data.size() * 1032 + 1024;
  // Left uninitialised: filling megabytes for every input would slow the
  // fuzzer down more than the inflation itself.
  const auto buffer = std::make_unique_for_overwrite<char[]>(room);
  ZlibAnswer answer{Z_STREAM_ERROR, {}, 0};
  z_stream stream{};
  if (inflateInit2(&stream, window_bits) != Z_OK) return answer;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(buffer.get());
  stream.avail_out = static_cast<uInt>(room);
  answer.result = inflate(&stream, Z_FINISH);
  answer.output.assign(buffer.get(), room - stream.avail_out);
  answer.consumed = data.size() - stream.avail_in;
  inflateEnd(&stream);
  return answer;
}

}  // namespace tovik::fuzz
