// var_store.cc -- counted vars in reusable slots. An id is the slot's index
// plus one in its low 32 bits and the slot's generation above them: never 0,
// never negative, and different for every var a slot has held (until the
// generation wraps after 2^31 reuses of one slot).

#include "host/var_store.h"

#include <utility>

namespace tovik::host::internal {
namespace {

constexpr uint32_t kGenerationMask = 0x7fffffff;

int64_t IdOf(uint32_t index, uint32_t generation) {
  return static_cast<int64_t>((uint64_t{generation} << 32) | (index + 1u));
}

}  // namespace

PP_Var VarStore::Make(PP_VarType type, std::string_view bytes) {
  if (free_head_ != 0) {
    // A free slot's buffer is reused: copy straight into it.
    slots_[free_head_ - 1].bytes.assign(bytes);
    return Place(type, std::string(), /*take=*/false);
  }
  return Place(type, std::string(bytes), /*take=*/true);
}

PP_Var VarStore::Adopt(PP_VarType type, std::string&& bytes) {
  return Place(type, std::move(bytes), /*take=*/true);
}

PP_Var VarStore::Place(PP_VarType type, std::string&& bytes, bool take) {
  uint32_t index;
  if (free_head_ != 0) {
    index = free_head_ - 1;
    Slot& slot = slots_[index];
    if (take) slot.bytes = std::move(bytes);
    free_head_ = slot.next_free;
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.push_back(Slot{std::move(bytes)});
  }
  Slot& slot = slots_[index];
  slot.refs = 1;
  ++live_refs_;
  PP_Var var = PP_MakeUndefined();
  var.type = type;
  var.value.as_id = IdOf(index, slot.generation);
  return var;
}

const VarStore::Slot* VarStore::Find(const PP_Var& var) const {
  if (!PP_VarIsCounted(var)) return nullptr;
  const auto id = static_cast<uint64_t>(var.value.as_id);
  const uint64_t index = (id & 0xffffffffu) - 1;  // id 0 wraps to no slot
  if (index >= slots_.size()) return nullptr;
  const Slot& slot = slots_[static_cast<size_t>(index)];
  if (slot.refs == 0 || slot.generation != (id >> 32)) return nullptr;
  return &slot;
}

VarStore::Slot* VarStore::Find(const PP_Var& var) {
  return const_cast<Slot*>(std::as_const(*this).Find(var));
}

void VarStore::AddRef(const PP_Var& var) {
  if (!PP_VarIsCounted(var)) return;
  Slot* slot = Find(var);
  if (slot == nullptr) {
    ++misuse_;
    return;
  }
  ++slot->refs;
  ++live_refs_;
}

void VarStore::Release(const PP_Var& var) {
  if (!PP_VarIsCounted(var)) return;
  Slot* slot = Find(var);
  if (slot == nullptr) {
    ++misuse_;
    return;
  }
  --live_refs_;
  if (--slot->refs != 0) return;
  if (slot->bytes.capacity() > kKeptCapacity)
    std::string().swap(slot->bytes);
  else
    slot->bytes.clear();
  slot->generation = (slot->generation + 1) & kGenerationMask;
  slot->next_free = free_head_;
  free_head_ = static_cast<uint32_t>(slot - slots_.data()) + 1;
}

std::string VarStore::TakeBytes(const PP_Var& var) {
  Slot* slot = Find(var);
  if (slot == nullptr) {
    ++misuse_;
    return std::string();
  }
  std::string bytes =
      slot->refs == 1 ? std::move(slot->bytes) : std::string(slot->bytes);
  Release(var);
  return bytes;
}

const std::string* VarStore::Bytes(const PP_Var& var) const {
  const Slot* slot = Find(var);
  return slot ? &slot->bytes : nullptr;
}

}  // namespace tovik::host::internal
