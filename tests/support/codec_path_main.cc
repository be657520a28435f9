// codec_path_main.cc -- main() of the codec suites that run once per codec
// path. With --codec-path=NAME every test runs on the path NAME; when this
// build holds NAME but this CPU lacks it, the program runs no test and exits
// with kSkipped, which CTest counts as skipped. Without the flag the codec
// picks its path as in any program.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "codec/dispatch.h"

namespace {

// The exit status CTest is told means "skipped" (cmake/TovikTesting.cmake).
constexpr int kSkipped = 77;
constexpr int kUsage = 2;

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  constexpr std::string_view kFlag = "--codec-path=";
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (!arg.starts_with(kFlag)) {
      std::fprintf(stderr, "%s: unknown argument %s\n", argv[0], argv[i]);
      return kUsage;
    }
    const std::string name(arg.substr(kFlag.size()));
    if (!tovik::internal::UseCodecPath(name)) {
      std::string available;
      for (const tovik::internal::CodecPath* path :
           tovik::internal::AvailableCodecPaths()) {
        available += std::string(" ") + path->name;
      }
      std::printf("codec path %s is not available here (available:%s)\n",
                  name.c_str(), available.c_str());
      return kSkipped;
    }
  }
  return RUN_ALL_TESTS();
}
