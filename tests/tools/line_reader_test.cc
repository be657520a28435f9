// Reading lines in chunks: lines that end, span or fill a chunk, both line
// breaks, and a last line without one.

#include "tools/line_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace tovik::tool {
namespace {

// ReadLines writes |input| to a temporary file and reads it back by lines.
std::vector<std::string> ReadLines(const std::string& input, int& waits) {
  std::FILE* file = std::tmpfile();
  EXPECT_NE(file, nullptr);
  if (file == nullptr) return {};
  std::fwrite(input.data(), 1, input.size(), file);
  std::fflush(file);
  std::rewind(file);
  LineReader reader(fileno(file), [&waits] { ++waits; });
  std::vector<std::string> lines;
  std::string line = "junk";
  while (reader.Next(line)) {
    lines.push_back(line);
    EXPECT_EQ(reader.line_number(), lines.size());
  }
  EXPECT_FALSE(reader.failed());
  std::fclose(file);
  return lines;
}

TEST(LineReader, SplitsAtEveryLineBreakWhateverTheChunks) {
  // The reader takes 64 KiB at a time: lengths around that size put line
  // breaks and "\r\n" pairs on both sides of a chunk's end.
  const size_t lengths[] = {0, 1, 65534,  65535,  65536, 65537,
                            2, 0, 131071, 131072, 7,     200000};
  for (const char* line_break : {"\n", "\r\n"}) {
    SCOPED_TRACE(line_break[0] == '\r' ? "CRLF" : "LF");
    std::string input;
    std::vector<std::string> expected;
    for (size_t i = 0; i < std::size(lengths); ++i) {
      expected.emplace_back(lengths[i], static_cast<char>('a' + i));
      input += expected.back() + line_break;
    }
    expected.push_back("last, without a line break");
    input += expected.back();
    int waits = 0;
    EXPECT_EQ(ReadLines(input, waits), expected);
    // One wait per chunk read, not per line.
    EXPECT_GE(waits, 2);
    EXPECT_LE(waits, static_cast<int>(input.size() / 65536 + 2));
  }
}

TEST(LineReader, EmptyInputHasNoLines) {
  int waits = 0;
  EXPECT_TRUE(ReadLines("", waits).empty());
  EXPECT_EQ(ReadLines("\n", waits), std::vector<std::string>{""});
  EXPECT_EQ(ReadLines("a\rb\n", waits), std::vector<std::string>{"a\rb"});
}

TEST(LineReader, DropsLinesLongerThanTheLimitAndGoesOn) {
  // Limit 5: a line of 5 bytes is kept, with or without "\r\n"; longer ones,
  // even one that spans many chunks, come back empty and marked, and the line
  // after each is whole.
  const std::string long_line(200000, 'x');
  const std::string input =
      "12345\n123456\n12345\r\n" + long_line + "\r\nabc\n" + long_line;
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  std::fwrite(input.data(), 1, input.size(), file);
  std::fflush(file);
  std::rewind(file);
  LineReader reader(fileno(file), nullptr, 5);
  using Drop = LineReader::Drop;
  const std::pair<std::string, Drop> expected[] = {
      {"12345", Drop::kNone}, {"", Drop::kTooLong}, {"12345", Drop::kNone},
      {"", Drop::kTooLong},   {"abc", Drop::kNone}, {"", Drop::kTooLong}};
  std::string line = "junk";
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(reader.Next(line));
    EXPECT_EQ(line, expected[i].first);
    EXPECT_EQ(reader.dropped(), expected[i].second);
    EXPECT_EQ(reader.line_number(), i + 1);
  }
  EXPECT_FALSE(reader.Next(line));
  EXPECT_FALSE(reader.failed());
  std::fclose(file);
}

}  // namespace
}  // namespace tovik::tool
