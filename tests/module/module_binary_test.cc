// The module binary as a host loads it: the entry points found by name and
// the protocol served through them.

#include <gtest/gtest.h>
#include <tovik/sealing.h>

#include <memory>
#include <string>

#include "host/host.h"
#include "host/module_library.h"

namespace tovik::host {
namespace {

// The built binary is opened by path and a host is started on its exported entry points; replies
// must come back in the order posted.
TEST(ModuleBinary, ServesThroughTheLoadedEntryPoints) {
  std::string error;
  std::unique_ptr<ModuleLibrary> library =
      ModuleLibrary::Open(TOVIK_MODULE_PATH, error);
  ASSERT_TRUE(library) << error;
  Host host(library->entry_points());
  ASSERT_EQ(host.Start(), PP_OK);
  const PP_Instance element = host.CreateInstance();
  ASSERT_NE(element, 0);

  // text is set again after sealing so the request and the expected reply use the bytes given to
  // EncryptText, whatever it leaves in text.
  std::string text = "h\xc3\xa9llo, world|", sealed;
  EncryptText(text, sealed);
  text = "h\xc3\xa9llo, world|";
  host.Post(element, Value::String("getip"));
  // The module's encrypt reply must equal the codec's own sealed form of the same text.
  host.Post(element, Value::String("encrypt|" + text));
  // A double gets no reply, so three replies are expected from four posts.
  host.Post(element, Value::Double(1.5));
  host.Post(element, Value::String("decrypt|" + sealed));
  const std::vector<Value> expected = {Value::String("locip|127.0.0.1"),
                                       Value::String("encrypted|" + sealed),
                                       Value::String("decrypted|" + text)};
  EXPECT_EQ(host.TakeReplies(element), expected);
  EXPECT_EQ(host.live_var_refs(), 0);
  EXPECT_EQ(host.var_misuse(), 0);
}

// Open returns null for a file that is not there, and its error names the path.
TEST(ModuleBinary, MissingBinaryIsAnError) {
  std::string error;
  const std::string path = std::string(TOVIK_MODULE_PATH) + ".missing";
  EXPECT_FALSE(ModuleLibrary::Open(path, error));
  EXPECT_NE(error.find(path), std::string::npos) << error;
}

}  // namespace
}  // namespace tovik::host
