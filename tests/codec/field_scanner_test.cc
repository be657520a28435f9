// ScanDelimitedField: a table of texts walked call after call, reads that must
// stay inside the counted bytes (checked against a guard page), and a sweep
// over every count compared with a plain string_view search.

#include <gtest/gtest.h>
#include <tovik/field_scanner.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#if __has_include(<sys/mman.h>) && __has_include(<unistd.h>)
#include <sys/mman.h>
#include <unistd.h>
#define TOVIK_HAVE_GUARD_PAGE 1
#endif

namespace tovik {
namespace {

constexpr int kNoField = -1;

// One call: what it returns and where it leaves the field and the cursor, as
// offsets from the start of the text.
struct Step {
  int32_t result;
  int field;  // kNoField for a null field
  int cursor;
  int32_t remaining;

  bool operator==(const Step&) const = default;
};

void PrintTo(const Step& s, std::ostream* os) {
  *os << "{result " << s.result << ", field " << s.field << ", cursor "
      << s.cursor << ", remaining " << s.remaining << "}";
}

// Walk calls ScanDelimitedField on |text| with |count|, then again with the
// moved cursor and count, |calls| times in all, and records every step.
std::vector<Step> Walk(const char* text, int32_t count, const char* first,
                       const char* second, size_t calls) {
  static const char kJunk = 'j';
  std::vector<Step> steps;
  const char* cursor = text;
  int32_t remaining = count;
  for (size_t n = 0; n < calls; ++n) {
    const char* field = &kJunk;  // must be overwritten, also by a miss
    const int32_t result =
        ScanDelimitedField(&field, first, second, &cursor, &remaining);
    steps.push_back(
        {result, field == nullptr ? kNoField : static_cast<int>(field - text),
         static_cast<int>(cursor - text), remaining});
  }
  return steps;
}

struct Case {
  const char* name;
  std::string text;  // may run on past |count|
  int32_t count;
  const char* first;
  const char* second;
  std::vector<Step> steps;
};

const Case kCases[] = {
    {"PairThenNoMore",
     "name=abc;rest",
     -1,
     "=",
     ";",
     {{3, 5, 9, 4}, {-1, kNoField, 9, 4}}},
    {"EmptyField", "a=;b", -1, "=", ";", {{0, 2, 3, 1}}},
    {"NoSecondMarker", "a=b", -1, "=", ";", {{0, kNoField, 0, 3}}},
    {"NoFirstMarker", "abc;", -1, "=", ";", {{-1, kNoField, 0, 4}}},
    {"FieldEndsTheText",
     "[b]bold[/b]",
     -1,
     "[b]",
     "[/b]",
     {{4, 3, 11, 0}, {-1, kNoField, 11, 0}}},
    {"SecondNotSoughtInsideFirst", "abxb", -1, "ab", "b", {{1, 2, 4, 0}}},
    {"WalkPairs",
     "x=1;y=2;",
     -1,
     "=",
     ";",
     {{1, 2, 4, 4}, {1, 6, 8, 0}, {-1, kNoField, 8, 0}}},
    {"SameMarkerTwice",
     "|a|b|",
     -1,
     "|",
     "|",
     {{1, 1, 3, 2}, {0, kNoField, 3, 2}}},
    {"FirstMarkerIsLastByte", "ab=", -1, "=", ";", {{0, kNoField, 0, 3}}},
    {"PartialMatchThenMatch", "aaab:x;", -1, "aab:", ";", {{1, 5, 7, 0}}},
    {"ZeroByteEndsAMeasuredText",
     std::string("a=b\0;", 5),
     -1,
     "=",
     ";",
     {{0, kNoField, 0, 3}}},
    // With a count, zero bytes are data like any other.
    {"ZeroBytesInsideTheCount",
     std::string("a\0=b\0;c", 7),
     7,
     "=",
     ";",
     {{2, 3, 6, 1}}},
    {"CountZero", "a=b;", 0, "=", ";", {{-1, kNoField, 0, 0}}},
    {"FirstMarkerAfterTheCount", "xx=y", 2, "=", ";", {{-1, kNoField, 0, 2}}},
    {"SecondMarkerAfterTheCount", "a=b;", 3, "=", ";", {{0, kNoField, 0, 3}}},
    {"SecondMarkerEndsAtTheCount", "k=v;;", 4, "=", ";", {{1, 2, 4, 0}}},
    // A marker that starts inside the counted bytes and ends after them is
    // not there: the bytes after the count are not the caller's text.
    {"SecondMarkerStraddlesTheCount",
     "a=b;;x",
     4,
     "=",
     ";;",
     {{0, kNoField, 0, 4}, {0, kNoField, 0, 4}}},
    {"FirstMarkerStraddlesTheCount",
     "x[b]y;",
     3,
     "[b]",
     ";",
     {{-1, kNoField, 0, 3}}},
    {"MultiByteMarkers",
     "<td>one</td><td></td><td>three</td>",
     -1,
     "<td>",
     "</td>",
     {{3, 4, 12, 23}, {0, 16, 21, 14}, {5, 25, 35, 0}, {-1, kNoField, 35, 0}}},
    {"EmptyFirstMarker", "a=b;", -1, "", ";", {{-1, kNoField, 0, 4}}},
    {"EmptySecondMarker", "a=b;", -1, "=", "", {{-1, kNoField, 0, 4}}},
    {"EmptyMarkerWithCount", "a=b;", 2, "", "", {{-1, kNoField, 0, 2}}},
    // UTF-8: fields and markers are bytes; "é" and "ç" are two bytes each.
    {"Utf8Fields",
     "prénom=Zoë;ville=Besançon;",
     -1,
     "=",
     ";",
     {{4, 8, 13, 16}, {9, 19, 29, 0}}},
    // "»" and "«" share their lead byte, so a lead-byte hit alone is no match.
    {"Utf8Markers",
     "»«un» «deux»",
     -1,
     "«",
     "»",
     {{2, 4, 8, 9}, {4, 11, 17, 0}}},
    {"Utf8MarkerCutByTheCount", "a«b»", 2, "«", "»", {{-1, kNoField, 0, 2}}},
};

TEST(FieldScanner, Table) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Walk(c.text.c_str(), c.count, c.first, c.second, c.steps.size()),
              c.steps);
  }
}

// Reference walks |text| with string_view::find, which sees only the text.
std::vector<Step> ReferenceWalk(std::string_view text, std::string_view first,
                                std::string_view second, size_t calls) {
  std::vector<Step> steps;
  size_t at = 0;
  for (size_t n = 0; n < calls; ++n) {
    const std::string_view rest = text.substr(at);
    const auto left = static_cast<int32_t>(rest.size());
    const size_t f = rest.find(first);
    if (f == std::string_view::npos) {
      steps.push_back({-1, kNoField, static_cast<int>(at), left});
      continue;
    }
    const size_t start = f + first.size();
    const size_t s = rest.find(second, start);
    if (s == std::string_view::npos) {
      steps.push_back({0, kNoField, static_cast<int>(at), left});
      continue;
    }
    const size_t end = s + second.size();
    steps.push_back({static_cast<int32_t>(s - start),
                     static_cast<int>(at + start), static_cast<int>(at + end),
                     static_cast<int32_t>(rest.size() - end)});
    at += end;
  }
  return steps;
}

struct SweepText {
  std::string text;
  const char* first;
  const char* second;
};

const SweepText kSweepTexts[] = {
    {"k1=v1;;k2==v2;;k3=;;", "=", ";;"},
    {"[b]x[/b][b][/b]y[b]zz[/b", "[b]", "[/b]"},
    {"«α»«»β«γδ»", "«", "»"},
};

// Every byte of a counted text flush against the end of a readable region.
// With |guarded| the next page is unreadable, so any read past the count
// faults; otherwise the count is followed by the rest of the text, which
// would match if it were read.
void SweepEveryCount(char* region_end, bool guarded) {
  for (const SweepText& t : kSweepTexts) {
    for (size_t count = 0; count <= t.text.size(); ++count) {
      SCOPED_TRACE(testing::Message() << t.text << " count " << count
                                      << (guarded ? " guard" : ""));
      const size_t tail = guarded ? 0 : t.text.size() - count;
      char* text = region_end - count - tail;
      std::memcpy(text, t.text.data(), count + tail);
      const size_t calls = count / 2 + 2;  // enough to walk past every field
      EXPECT_EQ(
          Walk(text, static_cast<int32_t>(count), t.first, t.second, calls),
          ReferenceWalk(std::string_view(text, count), t.first, t.second,
                        calls));
    }
  }
}

TEST(FieldScanner, EveryCountMatchesAPlainSearch) {
  std::string buffer(64, '\0');
  SweepEveryCount(buffer.data() + buffer.size(), /*guarded=*/false);
}

TEST(FieldScanner, ReadsNothingPastTheCount) {
#ifdef TOVIK_HAVE_GUARD_PAGE
  const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  void* map = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(map, MAP_FAILED);
  char* const guard = static_cast<char*>(map) + page;
  ASSERT_EQ(mprotect(guard, page, PROT_NONE), 0);

  SweepEveryCount(guard, /*guarded=*/true);

  // A zero-terminated text whose zero byte is the page's last byte.
  const char kText[] = "a=b;;c=";
  char* text = guard - sizeof kText;
  std::memcpy(text, kText, sizeof kText);
  EXPECT_EQ(Walk(text, -1, "=", ";;", 3),
            (std::vector<Step>{
                {1, 2, 5, 2}, {0, kNoField, 5, 2}, {0, kNoField, 5, 2}}));
  munmap(map, 2 * page);
#else
  GTEST_SKIP() << "no mmap here to place a guard page";
#endif
}

}  // namespace
}  // namespace tovik
