// var_store.h -- internal to the host: the values the host holds for the
// module (strings and the other counted kinds), with reference counts.
#ifndef TOVIK_HOST_VAR_STORE_H_
#define TOVIK_HOST_VAR_STORE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pepper/c/pp_var.h"

namespace tovik::host::internal {

// VarStore hands out ids for counted vars and drops each one when its count
// reaches zero. Calls on ids it does not hold are counted as misuse rather
// than trusted; that includes an id whose var was dropped, even after its
// storage went to a new var.
class VarStore {
 public:
  // Make returns a var of |type| (a counted kind) holding |bytes|, with one
  // reference owned by the caller.
  PP_Var Make(PP_VarType type, std::string_view bytes);
  // Adopt is Make taking over |bytes| instead of copying them.
  PP_Var Adopt(PP_VarType type, std::string&& bytes);
  void AddRef(const PP_Var& var);
  void Release(const PP_Var& var);
  // Bytes returns the bytes a counted var holds, or null for an id not held.
  // The pointer is good until the next Make or the var's last Release.
  const std::string* Bytes(const PP_Var& var) const;
  // TakeBytes returns the bytes of |var| and releases one reference to it.
  // When that reference was the last, the bytes are moved out, not copied.
  // Returns an empty string for an id not held (counted as misuse).
  std::string TakeBytes(const PP_Var& var);

  // live_refs is the sum of all outstanding references.
  int64_t live_refs() const { return live_refs_; }
  // misuse counts AddRef and Release calls on ids that are not held.
  int64_t misuse() const { return misuse_; }

 private:
  // A slot is reused once its var is dropped; its generation then changes,
  // so the old id no longer matches. Its string keeps its buffer for the next
  // var, unless that buffer grew past kKeptCapacity.
  struct Slot {
    std::string bytes;
    int64_t refs = 0;
    uint32_t generation = 0;
    uint32_t next_free = 0;
  };
  static constexpr size_t kKeptCapacity = size_t{1} << 20;

  PP_Var Place(PP_VarType type, std::string&& bytes, bool take);
  Slot* Find(const PP_Var& var);
  const Slot* Find(const PP_Var& var) const;

  std::vector<Slot> slots_;
  // Index + 1 of the first free slot; 0 when none is free.
  uint32_t free_head_ = 0;
  int64_t live_refs_ = 0;
  int64_t misuse_ = 0;
};

}  // namespace tovik::host::internal

#endif  // TOVIK_HOST_VAR_STORE_H_
