// The host's var store: ids stay unique while slots are reused, and a stale
// or foreign id never reaches a live var.

#include "host/var_store.h"

#include <gtest/gtest.h>

#include <string>

namespace tovik::host::internal {
namespace {

// Builds a string var with any id at all, so the store can be handed ids it never made.
PP_Var StringWithId(int64_t id) {
  PP_Var var = PP_MakeUndefined();
  var.type = PP_VARTYPE_STRING;
  var.value.as_id = id;
  return var;
}

// Releasing the only reference to "old" frees its slot, and the next Make may reuse that slot, yet
// it must give a new id.
TEST(VarStore, StaleIdOfAReusedSlotIsMisuseAndLeavesTheNewVarAlone) {
  VarStore store;
  const PP_Var old_var = store.Make(PP_VARTYPE_STRING, "old");
  store.Release(old_var);
  const PP_Var new_var = store.Make(PP_VARTYPE_STRING, "new");
  ASSERT_NE(new_var.value.as_id, old_var.value.as_id);

  // Bytes on the stale id returns null without counting; AddRef and the two Releases each count
  // one, so misuse is 3 and the new var keeps its one reference.
  EXPECT_EQ(store.Bytes(old_var), nullptr);
  store.AddRef(old_var);
  store.Release(old_var);
  store.Release(old_var);
  EXPECT_EQ(store.misuse(), 3);
  EXPECT_EQ(store.live_refs(), 1);
  ASSERT_NE(store.Bytes(new_var), nullptr);
  EXPECT_EQ(*store.Bytes(new_var), "new");

  store.Release(new_var);
  EXPECT_EQ(store.live_refs(), 0);
  EXPECT_EQ(store.misuse(), 3);
}

// Make gives one reference and AddRef a second; the first Release leaves the bytes, the second
// frees them, and the third only counts one misuse.
TEST(VarStore, CountsEachReferenceAndDropsAtZero) {
  VarStore store;
  const std::string bytes("a\0b", 3);
  const PP_Var var = store.Make(PP_VARTYPE_ARRAY_BUFFER, bytes);
  store.AddRef(var);
  store.Release(var);
  ASSERT_NE(store.Bytes(var), nullptr);
  EXPECT_EQ(*store.Bytes(var), bytes);
  store.Release(var);
  EXPECT_EQ(store.Bytes(var), nullptr);
  store.Release(var);
  EXPECT_EQ(store.live_refs(), 0);
  EXPECT_EQ(store.misuse(), 1);
}

TEST(VarStore, IdsNeverHandedOutAreMisuse) {
  VarStore store;
  const PP_Var held = store.Make(PP_VARTYPE_STRING, "held");
  // The low 32 bits are taken as a slot: index_bits + 1 names a slot never filled, and adding 1 <<
  // 32 keeps the slot but changes the upper bits.
  const int64_t index_bits = held.value.as_id & 0xffffffff;
  for (int64_t id : {int64_t{0}, int64_t{-1}, index_bits + 1,
                     held.value.as_id + (int64_t{1} << 32)}) {
    SCOPED_TRACE(id);
    const int64_t misuse = store.misuse();
    store.AddRef(StringWithId(id));
    store.Release(StringWithId(id));
    EXPECT_EQ(store.Bytes(StringWithId(id)), nullptr);
    // Each unknown id adds two: one for AddRef and one for Release, none for Bytes.
    EXPECT_EQ(store.misuse(), misuse + 2);
  }
  EXPECT_EQ(store.live_refs(), 1);
  // Kinds the host does not count are not its to track.
  store.Release(PP_MakeInt32(7));
  // Four ids at two each make 8; the int release adds none.
  EXPECT_EQ(store.misuse(), 8);
}

}  // namespace
}  // namespace tovik::host::internal
