// line_reader.h -- reading standard input line by line as it arrives.
#ifndef TOVIK_TOOLS_LINE_READER_H_
#define TOVIK_TOOLS_LINE_READER_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

namespace tovik::tool {

// LineReader reads lines from a file descriptor in large chunks, holding only
// the chunk and the line being assembled, never the whole input. It calls
// |before_wait| each time it has no complete line left and must read (and
// maybe wait) for more: a caller flushes its output there, so an interactive
// peer gets each answer before the next question, while piped input is read
// and answered a chunk at a time.
//
// A line longer than |max_line| bytes, or one that memory cannot hold, is not
// kept: its bytes are read and dropped up to its line break, and Next hands
// back an empty line with dropped() set, so the caller can still answer it.
class LineReader {
 public:
  // Why the line Next returned last was dropped.
  enum class Drop { kNone, kTooLong, kNoMemory };

  LineReader(int fd, std::function<void()> before_wait,
             size_t max_line = std::numeric_limits<size_t>::max());

  // Next stores the next line, without its "\n" or "\r\n", in |line| and
  // returns true; a last line without a line break counts. Returns false at
  // the end of input or on a read error (see failed). A long line takes
  // over the reader's buffer instead of being copied.
  bool Next(std::string& line);
  // line_number is the number of the line Next returned last, from 1.
  size_t line_number() const { return line_number_; }
  Drop dropped() const { return dropped_; }
  bool failed() const { return failed_; }

 private:
  bool Fill();
  // TakeLine stores the bytes from start_ to |end| in |line| (or drops them
  // when too long) and moves on to |next|.
  void TakeLine(std::string& line, size_t end, size_t next);
  // SkipLine drops the rest of the current line; returns whether a line
  // break ended it (false at the end of input).
  bool SkipLine();
  void DropBuffer();

  int fd_;
  std::function<void()> before_wait_;
  size_t max_line_;
  std::string buffer_;
  size_t start_ = 0;    // first byte not yet returned
  size_t scanned_ = 0;  // bytes from start_ known to hold no "\n"
  size_t line_number_ = 0;
  Drop dropped_ = Drop::kNone;
  bool at_end_ = false;
  bool failed_ = false;
};

}  // namespace tovik::tool

#endif  // TOVIK_TOOLS_LINE_READER_H_
