// line_reader.cc -- chunked reads, split at line breaks.

#include "tools/line_reader.h"

#include <unistd.h>

#include <cerrno>

namespace tovik::tool {
namespace {

constexpr size_t kChunkSize = 1 << 16;

}  // namespace

LineReader::LineReader(int fd, std::function<void()> before_wait)
    : fd_(fd), before_wait_(std::move(before_wait)) {}

bool LineReader::Next(std::string& line) {
  for (;;) {
    const size_t newline = buffer_.find('\n', start_ + scanned_);
    if (newline != std::string::npos) {
      size_t end = newline;
      if (end > start_ && buffer_[end - 1] == '\r') --end;
      line.assign(buffer_, start_, end - start_);
      start_ = newline + 1;
      scanned_ = 0;
      ++line_number_;
      return true;
    }
    scanned_ = buffer_.size() - start_;
    if (at_end_ || !Fill()) {
      if (start_ == buffer_.size()) return false;
      // The last line had no line break.
      line.assign(buffer_, start_);
      buffer_.clear();
      start_ = scanned_ = 0;
      ++line_number_;
      return true;
    }
  }
}

bool LineReader::Fill() {
  // Drop the lines already returned, so the buffer holds one line at most.
  buffer_.erase(0, start_);
  start_ = 0;
  if (before_wait_) before_wait_();
  const size_t old_size = buffer_.size();
  buffer_.resize(old_size + kChunkSize);
  ssize_t got;
  do {
    got = ::read(fd_, buffer_.data() + old_size, kChunkSize);
  } while (got < 0 && errno == EINTR);
  buffer_.resize(old_size + (got > 0 ? static_cast<size_t>(got) : 0));
  if (got <= 0) {
    at_end_ = true;
    failed_ = got < 0;
    return false;
  }
  return true;
}

}  // namespace tovik::tool
