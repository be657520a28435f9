// status.h -- status codes returned by the codec's string operations.
#ifndef TOVIK_STATUS_H_
#define TOVIK_STATUS_H_

namespace tovik {

// Every codec operation that works on strings returns one of these.
inline constexpr int kStatusOk = 0;
// A compression or decompression step failed.
inline constexpr int kStatusCompressionFailed = 29;
// A decompression would give more bytes than the limit it was given.
inline constexpr int kStatusTooLarge = 30;

}  // namespace tovik

#endif  // TOVIK_STATUS_H_
