// The module running in the host, linked in: values of every kind, several
// elements, the lifecycle paths of the platform layer and reference counts.

#include "host/host.h"

#include <gtest/gtest.h>
#include <tovik/sealing.h>

#include <string>
#include <vector>

#include "host/static_module.h"
#include "pepper/c/ppb_messaging.h"
#include "pepper/c/ppb_var.h"

namespace tovik::host {
namespace {

using namespace std::string_literals;

// RunningModule starts the module with |options| and one instance, and on
// the way out checks that every var reference was given back exactly once.
class RunningModule {
 public:
  explicit RunningModule(HostOptions options = {})
      : host(StaticModuleEntryPoints(), std::move(options)) {}
  ~RunningModule() {
    EXPECT_EQ(host.live_var_refs(), 0);
    EXPECT_EQ(host.var_misuse(), 0);
  }

  bool Start() {
    if (host.Start() != PP_OK) return false;
    element = host.CreateInstance();
    return element != 0;
  }

  // Ask posts |message| to the element and returns what came back.
  std::vector<Value> Ask(const Value& message) {
    EXPECT_TRUE(host.Post(element, message));
    return host.TakeReplies(element);
  }

  Host host;
  PP_Instance element = 0;
};

std::vector<Value> Strings(std::initializer_list<std::string> texts) {
  std::vector<Value> out;
  for (const std::string& text : texts) out.push_back(Value::String(text));
  return out;
}

TEST(Host, EachStringGetsOneReplyInOrder) {
  RunningModule m;
  ASSERT_TRUE(m.Start());
  for (const char* request : {"getip", "", "encrypt|x", "decrypt|"}) {
    SCOPED_TRACE(request);
    EXPECT_EQ(m.Ask(Value::String(request)).size(), 1u);
  }
  m.host.Post(m.element, Value::String("getip"));
  m.host.Post(m.element, Value::String("nope"));
  m.host.Post(m.element, Value::String("encrypt|"));
  EXPECT_EQ(m.host.TakeReplies(m.element),
            Strings({"locip|127.0.0.1", "unknown cmd", "encrypted|"}));

  // One at a time from the same queue, oldest first, until it is empty.
  m.host.Post(m.element, Value::String("getip"));
  m.host.Post(m.element, Value::String("nope"));
  m.host.Post(m.element, Value::String("encrypt|"));
  Value reply;
  ASSERT_TRUE(m.host.TakeReply(m.element, reply));
  EXPECT_EQ(reply, Value::String("locip|127.0.0.1"));
  ASSERT_TRUE(m.host.TakeReply(m.element, reply));
  EXPECT_EQ(reply, Value::String("unknown cmd"));
  EXPECT_EQ(m.host.TakeReplies(m.element), Strings({"encrypted|"}));
  EXPECT_FALSE(m.host.TakeReply(m.element, reply));
  EXPECT_FALSE(m.host.TakeReply(m.element + 100, reply));
}

// The reply travels with its length: a zero byte inside the opened text
// reaches the page together with what follows it.
TEST(Host, OpenedTextKeepsItsInnerZeroBytes) {
  RunningModule m;
  ASSERT_TRUE(m.Start());
  for (const std::string& text : {"a\0b"s, "\0\0x"s, "h\xc3\xa9\0llo"s}) {
    const std::vector<Value> sealed = m.Ask(Value::String("encrypt|" + text));
    ASSERT_EQ(sealed.size(), 1u);
    EXPECT_EQ(m.Ask(Value::String("decrypt|" + sealed[0].bytes.substr(10))),
              Strings({"decrypted|" + text}));
  }
}

TEST(Host, NonStringValuesGetNoReply) {
  const Value values[] = {
      Value::Undefined(),          Value::Null(),          Value::Bool(true),
      Value::Bool(false),          Value::Int(5),          Value::Int(-1),
      Value::Double(2.5),          Value::Array(),         Value::Dictionary(),
      Value::ArrayBuffer("getip"), Value::ArrayBuffer(""),
  };
  RunningModule m;
  ASSERT_TRUE(m.Start());
  for (const Value& value : values) {
    SCOPED_TRACE(::testing::PrintToString(value));
    EXPECT_TRUE(m.Ask(value).empty());
    EXPECT_EQ(m.Ask(Value::String("getip")), Strings({"locip|127.0.0.1"}));
  }
}

// The host refuses strings that are not UTF-8 both ways, as a browser does:
// such a request arrives as null (no reply), such a reply as null.
TEST(Host, BytesThatAreNotUtf8BecomeNull) {
  RunningModule m;
  ASSERT_TRUE(m.Start());
  EXPECT_TRUE(m.Ask(Value::String("getip|\xff")).empty());
  EXPECT_TRUE(m.Ask(Value::String("encrypt|\xc3")).empty());
  // Posted as an rvalue, a string made null keeps its bytes (the caller may
  // report why it got no reply); the bytes of one delivered are taken.
  for (const std::string& bytes : {"getip|\xff"s, "getip"s, ""s}) {
    SCOPED_TRACE(bytes);
    const bool refused = !Host::TakesString(bytes);
    Value message = Value::String(bytes);
    EXPECT_TRUE(m.host.Post(m.element, std::move(message)));
    EXPECT_EQ(message.bytes, refused ? bytes : "");
    EXPECT_EQ(m.host.TakeReplies(m.element).size(), refused ? 0u : 1u);
  }

  // The module opens whatever it is given, so bytes that are not UTF-8 come
  // back from a sealed form made by the codec directly.
  std::string raw = "ok\xff\xfe", sealed;
  EncryptText(raw, sealed);
  const std::vector<Value> opened = m.Ask(Value::String("decrypt|" + sealed));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], Value::Null());
  // The next reply is a string again.
  EXPECT_EQ(m.Ask(Value::String("getip")), Strings({"locip|127.0.0.1"}));
}

TEST(Host, TwoElementsGetTheirOwnReplies) {
  RunningModule m;
  ASSERT_TRUE(m.Start());
  const PP_Instance second = m.host.CreateInstance();
  ASSERT_NE(second, 0);
  ASSERT_NE(second, m.element);

  m.host.Post(m.element, Value::String("getip"));
  m.host.Post(second, Value::String("encrypt|"));
  m.host.Post(m.element, Value::String("x"));
  m.host.Post(second, Value::Int(1));
  m.host.Post(second, Value::String("decrypt|"));
  EXPECT_EQ(m.host.TakeReplies(m.element),
            Strings({"locip|127.0.0.1", "unknown cmd"}));
  EXPECT_EQ(m.host.TakeReplies(second), Strings({"encrypted|", "decrypted|"}));

  // Destroying one leaves the other serving.
  m.host.DestroyInstance(second);
  m.host.Post(second, Value::String("getip"));
  EXPECT_TRUE(m.host.TakeReplies(second).empty());
  EXPECT_EQ(m.Ask(Value::String("getip")), Strings({"locip|127.0.0.1"}));
}

TEST(Host, MessagesForUnknownInstancesAreDropped) {
  RunningModule m;
  ASSERT_TRUE(m.Start());
  for (PP_Instance unknown : {0, -1, m.element + 1000}) {
    EXPECT_TRUE(m.host.Post(unknown, Value::String("getip")));
    EXPECT_TRUE(m.host.TakeReplies(unknown).empty());
  }
  EXPECT_EQ(m.Ask(Value::String("getip")), Strings({"locip|127.0.0.1"}));
}

TEST(Host, InputEventsAreNotHandled) {
  RunningModule m;
  ASSERT_TRUE(m.Start());
  EXPECT_FALSE(m.host.DeliverInputEvent(m.element));
}

// Withholding host interfaces: the module must either refuse to start or
// keep working without what is missing.
TEST(Host, StartsOnlyWithCoreAndSomeVarInterface) {
  struct Case {
    const char* name;
    std::vector<std::string> withheld;
    bool starts;
  };
  const Case cases[] = {
      {"everything offered", {}, true},
      {"no core", {"PPB_Core;1.0"}, false},
      {"only var 1.1", {"PPB_Var;1.2"}, true},
      {"only var 1.0", {"PPB_Var;1.2", "PPB_Var;1.1"}, true},
      {"no var", {"PPB_Var;1.2", "PPB_Var;1.1", "PPB_Var;1.0"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunningModule m(HostOptions{c.withheld});
    EXPECT_EQ(m.Start(), c.starts);
    if (c.starts) {
      EXPECT_EQ(m.Ask(Value::String("encrypt|")), Strings({"encrypted|"}));
    } else {
      // A module that failed to start has no module object: no instance.
      EXPECT_EQ(m.host.CreateInstance(), 0);
    }
  }
}

TEST(Host, WithoutMessagingRepliesAreDroppedAfterOneLookup) {
  RunningModule m(HostOptions{{PPB_MESSAGING_INTERFACE_1_0}});
  ASSERT_TRUE(m.Start());
  EXPECT_EQ(m.host.interface_requests(PPB_MESSAGING_INTERFACE_1_0), 0);
  for (const char* request : {"getip", "encrypt|abc", "x"})
    EXPECT_TRUE(m.Ask(Value::String(request)).empty());
  EXPECT_EQ(m.host.interface_requests(PPB_MESSAGING_INTERFACE_1_0), 1);
}

// The module can be shut down and started again in one process, as when a
// page is reloaded.
TEST(Host, ModuleRestarts) {
  for (int round = 0; round < 2; ++round) {
    RunningModule m;
    ASSERT_TRUE(m.Start());
    EXPECT_EQ(m.Ask(Value::String("getip")), Strings({"locip|127.0.0.1"}));
    // Left alive on purpose: shutdown must take it down.
    ASSERT_NE(m.host.CreateInstance(), 0);
  }
}

}  // namespace
}  // namespace tovik::host
