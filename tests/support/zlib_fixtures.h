// zlib_fixtures.h -- compressed test data made straight with zlib, so the
// codec's compression is checked against the library rather than itself.
// gzip members with optional header fields are put together by hand.
#ifndef TOVIK_TESTS_SUPPORT_ZLIB_FIXTURES_H_
#define TOVIK_TESTS_SUPPORT_ZLIB_FIXTURES_H_

#include <zlib.h>

#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>

namespace tovik::test {

// Deflate compresses |data| in one go with deflateInit2's |window_bits|:
// 15 for a zlib stream, -15 for raw deflate data, 31 for a gzip member with
// zlib's own minimal header.
inline std::string Deflate(const std::string& data, int window_bits,
                           int level = Z_DEFAULT_COMPRESSION) {
  z_stream stream{};
  if (deflateInit2(&stream, level, Z_DEFLATED, window_bits, 8,
                   Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2 failed");
  std::string out(deflateBound(&stream, data.size()) + 32, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&stream, Z_FINISH);
  deflateEnd(&stream);
  if (result != Z_STREAM_END) throw std::runtime_error("deflate failed");
  out.resize(stream.total_out);
  return out;
}

inline std::string ZlibStream(const std::string& data) {
  return Deflate(data, 15);
}
inline std::string RawDeflate(const std::string& data) {
  return Deflate(data, -15);
}

// Uncompress inflates the zlib stream |stream| whose data is known to be
// |size| bytes long; it throws when zlib does not take it whole.
inline std::string Uncompress(const std::string& stream, size_t size) {
  std::string out(size, '\0');
  uLongf out_size = size;
  if (uncompress(reinterpret_cast<Bytef*>(out.data()), &out_size,
                 reinterpret_cast<const Bytef*>(stream.data()),
                 stream.size()) != Z_OK)
    throw std::runtime_error("uncompress failed");
  out.resize(out_size);
  return out;
}

inline uint32_t Crc32(const std::string& bytes) {
  return static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(bytes.data()),
            static_cast<uInt>(bytes.size())));
}

inline void PutLittleEndian(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i)
    out.push_back(static_cast<char>(value >> 8 * i));
}

// The optional parts of a hand-made gzip member header.
struct GzipFields {
  bool extra = false;       // FEXTRA
  bool name = false;        // FNAME
  bool comment = false;     // FCOMMENT
  bool header_crc = false;  // FHCRC
  int ignored_flags = 0;    // FTEXT and reserved bits, to be passed over
};

// GzipMember builds a gzip member of |data| with the header |fields|; its
// trailer holds |data|'s CRC-32 and size unless |crc| or |size| are given.
inline std::string GzipMember(const std::string& data, const GzipFields& fields,
                              int64_t crc = -1, int64_t size = -1) {
  const int flags = (fields.extra ? 4 : 0) | (fields.name ? 8 : 0) |
                    (fields.comment ? 16 : 0) | (fields.header_crc ? 2 : 0) |
                    fields.ignored_flags;
  // Magic, method 8, flags, time stamp, extra flags, operating system.
  std::string member = {'\x1f', '\x8b', '\x08', static_cast<char>(flags),
                        '\x12', '\x34', '\x56', '\x78',
                        '\x02', '\x03'};
  if (fields.extra) {
    // Two subfields; the second holds a zero byte and the gzip magic.
    const std::string extra =
        std::string("AB\x02\x00xyCD\x03\x00\x00\x1f\x8b", 13);
    PutLittleEndian(member, static_cast<uint32_t>(extra.size()), 2);
    member += extra;
  }
  if (fields.name) member += std::string("report.txt\0", 11);
  if (fields.comment) member += std::string("made for a test\0", 16);
  if (fields.header_crc) PutLittleEndian(member, Crc32(member) & 0xFFFF, 2);
  member += RawDeflate(data);
  PutLittleEndian(member, crc >= 0 ? static_cast<uint32_t>(crc) : Crc32(data),
                  4);
  PutLittleEndian(member, static_cast<uint32_t>(size >= 0 ? size : data.size()),
                  4);
  return member;
}

// Text returns |n| bytes of English-like text that compresses well.
inline std::string Text(size_t n) {
  static const char kWords[] =
      "the sealed text travels from the page to the module and back again ";
  std::string out;
  for (size_t i = 0; out.size() < n; ++i) {
    out += kWords;
    out += std::to_string(i);  // keeps blocks from being exact repeats
    out += '\n';
  }
  out.resize(n);
  return out;
}

// RandomBytes returns |n| bytes that do not compress, the same for a seed.
inline std::string RandomBytes(size_t n, uint32_t seed = 1) {
  std::mt19937 engine(seed);
  std::string out(n, '\0');
  for (char& c : out) c = static_cast<char>(engine());
  return out;
}

}  // namespace tovik::test

#endif  // TOVIK_TESTS_SUPPORT_ZLIB_FIXTURES_H_
