// The tovik command's own usage errors, run as a process.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/command_runner.h"

namespace tovik {
namespace {

using ::tovik::test::Finished;
using ::tovik::test::RunCommand;

TEST(TovikCommand, AnUnknownSubcommandIsNamedAndTheKnownOnesListed) {
  for (const char* stray : {"bogus", "opne"}) {
    SCOPED_TRACE(stray);
    const Finished run = RunCommand({stray, "--strict"}, "");
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(std::string("unknown subcommand '") + stray + "'"),
              std::string::npos)
        << run.err;
    for (const char* known : {"seal", "open", "scan", "inflate"})
      EXPECT_NE(run.err.find(known), std::string::npos) << run.err;
  }
  // A known one is not taken for an unknown one.
  EXPECT_EQ(RunCommand({"open", "--strict"}, "").exit_code, 0);
}

}  // namespace
}  // namespace tovik
