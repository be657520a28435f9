// host_var.cc -- the host's var interface behind one set of calls.

#include "pepper/cpp/host_var.h"

#include "pepper/c/ppb_var.h"

namespace pp::internal {
namespace {

// The calls every version shares, plus the one that differs: 1.0 names the
// module when it makes a string.
struct BoundVar {
  void (*add_ref)(PP_Var) = nullptr;
  void (*release)(PP_Var) = nullptr;
  PP_Var (*from_utf8)(const char*, uint32_t) = nullptr;
  PP_Var (*from_utf8_1_0)(PP_Module, const char*, uint32_t) = nullptr;
  const char* (*to_utf8)(PP_Var, uint32_t*) = nullptr;
  PP_Module module = 0;
};

// The host calls in on one thread only, so plain static state suffices.
BoundVar g_var;

template <typename Table>
bool BindCommon(const Table* table) {
  if (table == nullptr) return false;
  g_var.add_ref = table->AddRef;
  g_var.release = table->Release;
  g_var.to_utf8 = table->VarToUtf8;
  return true;
}

}  // namespace

bool BindHostVar(PPB_GetInterface get_interface, PP_Module module) {
  g_var = BoundVar{};
  if (const auto* v12 =
          static_cast<const PPB_Var_1_2*>(get_interface(PPB_VAR_INTERFACE_1_2));
      BindCommon(v12)) {
    g_var.from_utf8 = v12->VarFromUtf8;
    return true;
  }
  if (const auto* v11 =
          static_cast<const PPB_Var_1_1*>(get_interface(PPB_VAR_INTERFACE_1_1));
      BindCommon(v11)) {
    g_var.from_utf8 = v11->VarFromUtf8;
    return true;
  }
  if (const auto* v10 =
          static_cast<const PPB_Var_1_0*>(get_interface(PPB_VAR_INTERFACE_1_0));
      BindCommon(v10)) {
    g_var.from_utf8_1_0 = v10->VarFromUtf8;
    g_var.module = module;
    return true;
  }
  return false;
}

void UnbindHostVar() { g_var = BoundVar{}; }

void HostVarAddRef(const PP_Var& var) {
  if (PP_VarIsCounted(var) && g_var.add_ref) g_var.add_ref(var);
}

void HostVarRelease(const PP_Var& var) {
  if (PP_VarIsCounted(var) && g_var.release) g_var.release(var);
}

PP_Var HostVarFromUtf8(const char* data, uint32_t length) {
  if (g_var.from_utf8) return g_var.from_utf8(data, length);
  if (g_var.from_utf8_1_0)
    return g_var.from_utf8_1_0(g_var.module, data, length);
  return PP_MakeNull();
}

const char* HostVarToUtf8(const PP_Var& var, uint32_t* length) {
  *length = 0;
  if (var.type != PP_VARTYPE_STRING || g_var.to_utf8 == nullptr) return nullptr;
  return g_var.to_utf8(var, length);
}

}  // namespace pp::internal
