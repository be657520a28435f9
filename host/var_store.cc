// var_store.cc -- counted vars kept by id.

#include "host/var_store.h"

namespace tovik::host::internal {

PP_Var VarStore::Make(PP_VarType type, std::string_view bytes) {
  PP_Var var = PP_MakeUndefined();
  var.type = type;
  var.value.as_id = next_id_++;
  entries_.emplace(var.value.as_id, Entry{std::string(bytes), 1});
  ++live_refs_;
  return var;
}

void VarStore::AddRef(const PP_Var& var) {
  if (!PP_VarIsCounted(var)) return;
  auto it = entries_.find(var.value.as_id);
  if (it == entries_.end()) {
    ++misuse_;
    return;
  }
  ++it->second.refs;
  ++live_refs_;
}

void VarStore::Release(const PP_Var& var) {
  if (!PP_VarIsCounted(var)) return;
  auto it = entries_.find(var.value.as_id);
  if (it == entries_.end()) {
    ++misuse_;
    return;
  }
  --live_refs_;
  if (--it->second.refs == 0) entries_.erase(it);
}

const std::string* VarStore::Bytes(const PP_Var& var) const {
  if (!PP_VarIsCounted(var)) return nullptr;
  auto it = entries_.find(var.value.as_id);
  return it == entries_.end() ? nullptr : &it->second.bytes;
}

}  // namespace tovik::host::internal
