// pp::Var's reference counting, checked against the host's count of live
// references while a module is running (which binds the var interface).

#include "pepper/cpp/var.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "host/host.h"
#include "host/static_module.h"

namespace tovik::host {
namespace {

using namespace std::string_literals;

class VarTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(host_.Start(), PP_OK); }
  void TearDown() override {
    EXPECT_EQ(host_.live_var_refs(), 0);
    EXPECT_EQ(host_.var_misuse(), 0);
  }
  Host host_{StaticModuleEntryPoints()};
};

TEST_F(VarTest, CopiesMovesAndAssignmentsKeepCountsExact) {
  {
    pp::Var a("one");
    EXPECT_EQ(host_.live_var_refs(), 1);
    pp::Var b = a;
    EXPECT_EQ(host_.live_var_refs(), 2);
    pp::Var c = std::move(b);
    EXPECT_EQ(host_.live_var_refs(), 2);
    EXPECT_TRUE(b.is_undefined());
    // Assigning a var to itself must not drop its last reference first.
    const pp::Var& same = c;
    c = same;
    EXPECT_EQ(c.AsString(), "one");
    c = pp::Var("two");
    EXPECT_EQ(host_.live_var_refs(), 2);
    a = 7;
    EXPECT_EQ(host_.live_var_refs(), 1);
    c = std::move(a);
    EXPECT_EQ(host_.live_var_refs(), 0);
    EXPECT_EQ(c.AsInt(), 7);
  }
  pp::Var kept("x");
  const PP_Var detached = kept.Detach();
  EXPECT_EQ(host_.live_var_refs(), 1);
  pp::Var adopted(pp::Var::PassRef(), detached);
  EXPECT_EQ(adopted.AsString(), "x");
}

TEST_F(VarTest, StringsKeepEveryByteAndRefuseWhatIsNotUtf8) {
  const std::string bytes = "a\0b\xc3\xa9"s;
  EXPECT_EQ(pp::Var(bytes).AsString(), bytes);
  EXPECT_EQ(pp::Var(bytes.data(), bytes.size()).AsString(), bytes);
  const pp::Var held(bytes);
  EXPECT_EQ(held.AsStringView(), bytes);
  // From a zero-terminated text the string stops at the zero byte.
  EXPECT_EQ(pp::Var(bytes.c_str()).AsString(), "a");
  EXPECT_TRUE(pp::Var("\xff").is_null());
  EXPECT_TRUE(pp::Var("").is_string());
}

TEST_F(VarTest, KindsAndReadersAgree) {
  EXPECT_TRUE(pp::Var().is_undefined());
  EXPECT_TRUE(pp::Var(pp::Var::Null()).is_null());
  EXPECT_TRUE(pp::Var(true).AsBool());
  EXPECT_EQ(pp::Var(int32_t{-3}).AsInt(), -3);
  EXPECT_EQ(pp::Var(int32_t{4}).AsDouble(), 4.0);
  EXPECT_EQ(pp::Var(2.5).AsDouble(), 2.5);
  // Readers of another kind give the empty answer, not garbage.
  EXPECT_EQ(pp::Var(2.5).AsString(), "");
  EXPECT_TRUE(pp::Var(pp::Var::Null()).AsStringView().empty());
  EXPECT_EQ(pp::Var("5").AsInt(), 0);
  EXPECT_FALSE(pp::Var(1).AsBool());
}

}  // namespace
}  // namespace tovik::host
