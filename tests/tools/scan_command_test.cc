// `tovik scan` run as a process: fields on standard output, the -0 form, and
// the exit status for a missing field, an empty marker and a missing marker.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/command_runner.h"

namespace {

using tovik::test::Finished;
using tovik::test::RunCommand;

TEST(ScanCommand, FieldsAndExitStatus) {
  using namespace std::string_literals;
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    int exit_status;
    std::string out;
  };
  const Case cases[] = {
      {"OnePerLine", {"scan", "=", ";"}, "x=1;y=;z=3", 0, "1\n\n"},
      {"MultiByteMarkers",
       {"scan", "<td>", "</td>"},
       "<td>a</td><td>b c</td>",
       0,
       "a\nb c\n"},
      // Zero bytes in the input are data; -0 keeps line breaks in a field.
      {"ZeroTerminated",
       {"scan", "-0", "=", ";"},
       "a=l1\nl2;b=\0;"s,
       0,
       "l1\nl2\0\0\0"s},
      {"NoFieldIsNoError", {"scan", "=", ";"}, "a=b", 0, ""},
      // A marker that looks like an option is passed after "--".
      {"DashMarkers", {"scan", "--", "-", "--"}, "a-x--b-y--", 0, "x\ny\n"},
      {"EmptyMarker", {"scan", "", ";"}, "a=b;", 2, ""},
      {"MissingMarker", {"scan", "="}, "a=b;", 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Finished run = RunCommand(c.args, c.input);
    EXPECT_EQ(run.exit_code, c.exit_status);
    EXPECT_EQ(run.out, c.out);
  }
}

}  // namespace
