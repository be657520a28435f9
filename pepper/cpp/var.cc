// var.cc -- pp::Var: reference counting through the host's var interface.

#include "pepper/cpp/var.h"

#include <cstddef>
#include <cstring>
#include <limits>
#include <utility>

#include "pepper/cpp/host_var.h"

namespace pp {
namespace {

// Host and module may be built apart (x86-32, ARM, 64-bit hosts): the value
// must have one layout everywhere.
static_assert(sizeof(PP_Var) == 16 && offsetof(PP_Var, value) == 8);

PP_Var MakeString(const char* data, size_t length) {
  if (length > std::numeric_limits<uint32_t>::max()) return PP_MakeNull();
  return internal::HostVarFromUtf8(data, static_cast<uint32_t>(length));
}

}  // namespace

Var::Var() : var_(PP_MakeUndefined()) {}
Var::Var(Null) : var_(PP_MakeNull()) {}
Var::Var(bool value) : var_(PP_MakeBool(value ? PP_TRUE : PP_FALSE)) {}
Var::Var(int32_t value) : var_(PP_MakeInt32(value)) {}
Var::Var(double value) : var_(PP_MakeDouble(value)) {}
Var::Var(const char* utf8) : var_(MakeString(utf8, std::strlen(utf8))) {}
Var::Var(const char* data, size_t length) : var_(MakeString(data, length)) {}
Var::Var(const std::string& bytes)
    : var_(MakeString(bytes.data(), bytes.size())) {}

Var::Var(const PP_Var& var) : var_(var) { internal::HostVarAddRef(var_); }
Var::Var(PassRef, const PP_Var& var) : var_(var) {}

Var::Var(const Var& other) : var_(other.var_) { internal::HostVarAddRef(var_); }

Var::Var(Var&& other) noexcept : var_(other.Detach()) {}

Var& Var::operator=(const Var& other) {
  // Take the new reference before dropping the old: they may be the same var.
  internal::HostVarAddRef(other.var_);
  internal::HostVarRelease(var_);
  var_ = other.var_;
  return *this;
}

Var& Var::operator=(Var&& other) noexcept {
  if (this != &other) {
    internal::HostVarRelease(var_);
    var_ = other.Detach();
  }
  return *this;
}

Var::~Var() { internal::HostVarRelease(var_); }

bool Var::AsBool() const { return is_bool() && var_.value.as_bool == PP_TRUE; }

int32_t Var::AsInt() const { return is_int() ? var_.value.as_int : 0; }

double Var::AsDouble() const {
  if (is_double()) return var_.value.as_double;
  return is_int() ? var_.value.as_int : 0.0;
}

std::string Var::AsString() const { return std::string(AsStringView()); }

std::string_view Var::AsStringView() const {
  uint32_t length = 0;
  const char* data = internal::HostVarToUtf8(var_, &length);
  return data ? std::string_view(data, length) : std::string_view();
}

PP_Var Var::Detach() { return std::exchange(var_, PP_MakeUndefined()); }

}  // namespace pp
