// line_reader.cc -- chunked reads, split at line breaks.

#include "tools/line_reader.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <new>
#include <utility>

namespace tovik::tool {
namespace {

constexpr size_t kChunkSize = 1 << 16;

}  // namespace

LineReader::LineReader(int fd, std::function<void()> before_wait,
                       size_t max_line)
    : fd_(fd), before_wait_(std::move(before_wait)), max_line_(max_line) {}

bool LineReader::Next(std::string& line) {
  dropped_ = Drop::kNone;
  for (;;) {
    const size_t newline = buffer_.find('\n', start_ + scanned_);
    if (newline != std::string::npos) {
      size_t end = newline;
      if (end > start_ && buffer_[end - 1] == '\r') --end;
      TakeLine(line, end, newline + 1);
      return true;
    }
    scanned_ = buffer_.size() - start_;
    // Decided before the next read, so the buffer never grows past the
    // limit; the line so far may end in the "\r" of a "\r\n" still to come.
    const bool too_long =
        scanned_ > max_line_ &&
        (scanned_ - 1 > max_line_ || buffer_[start_ + scanned_ - 1] != '\r');
    bool filled = false;
    if (!too_long && !at_end_) {
      try {
        filled = Fill();
      } catch (const std::bad_alloc&) {
        dropped_ = Drop::kNoMemory;
      }
    }
    if (too_long || dropped_ == Drop::kNoMemory) {
      if (too_long) dropped_ = Drop::kTooLong;
      DropBuffer();
      SkipLine();
      line.clear();
      ++line_number_;
      return true;
    }
    if (!filled) {
      if (start_ == buffer_.size()) return false;
      // The last line had no line break.
      TakeLine(line, buffer_.size(), buffer_.size());
      return true;
    }
  }
}

void LineReader::TakeLine(std::string& line, size_t end, size_t next) {
  if (end - start_ > max_line_) {
    dropped_ = Drop::kTooLong;
    line.clear();
  } else if (start_ == 0 && end > kChunkSize) {
    // A long line fills the buffer: hand the buffer over and keep only the
    // bytes after the line (less than a chunk), so the line is never held
    // twice.
    std::string rest(buffer_, next);
    line = std::move(buffer_);
    line.resize(end);
    buffer_ = std::move(rest);
    next = 0;
  } else {
    line.assign(buffer_, start_, end - start_);
  }
  start_ = next;
  scanned_ = 0;
  ++line_number_;
}

void LineReader::DropBuffer() {
  // Give the memory back: the line it held is not kept.
  std::string().swap(buffer_);
  start_ = scanned_ = 0;
}

bool LineReader::SkipLine() {
  for (;;) {
    const size_t newline = buffer_.find('\n');
    if (newline != std::string::npos) {
      buffer_.erase(0, newline + 1);
      return true;
    }
    buffer_.clear();
    if (at_end_ || !Fill()) return false;
  }
}

bool LineReader::Fill() {
  // Drop the lines already returned, so the buffer holds one line at most.
  buffer_.erase(0, start_);
  start_ = 0;
  if (before_wait_) before_wait_();
  const size_t old_size = buffer_.size();
  if (old_size + kChunkSize > buffer_.capacity()) {
    // Grown as a string grows (doubling), but never past what one line and
    // the chunk after it can need: a line over the limit is dropped before
    // the buffer goes further, so under a small limit it stays small.
    const size_t most = max_line_ > SIZE_MAX - kChunkSize - 2
                            ? SIZE_MAX
                            : max_line_ + 2 + kChunkSize;
    const size_t doubled =
        buffer_.capacity() > SIZE_MAX / 2 ? SIZE_MAX : 2 * buffer_.capacity();
    buffer_.reserve(std::max(old_size + kChunkSize, std::min(doubled, most)));
  }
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
