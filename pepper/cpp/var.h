// var.h -- pp::Var, a value exchanged with the host, holding its own
// reference.
#ifndef TOVIK_PEPPER_CPP_VAR_H_
#define TOVIK_PEPPER_CPP_VAR_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "pepper/c/pp_var.h"

namespace pp {

// Var wraps a PP_Var. For kinds the host holds (strings and the kinds after
// them) a Var owns one reference, taken and given back through the host's var
// interface: copying adds a reference, destruction releases it. Making a
// string needs the var interface bound at module initialisation; without it,
// or for bytes the host refuses (not UTF-8, or longer than 4 GiB - 1), the
// Var is null.
class Var {
 public:
  struct Null {};
  // PassRef marks a PP_Var whose reference the new Var takes over.
  struct PassRef {};

  Var();  // undefined
  Var(Null);
  Var(bool value);
  Var(int32_t value);
  Var(double value);
  // Var makes a string from the zero-terminated text |utf8|.
  Var(const char* utf8);
  // Var makes a string from |length| bytes at |data|; zero bytes are kept.
  Var(const char* data, size_t length);
  Var(const std::string& bytes);
  // Var refers to |var| and takes a reference of its own.
  explicit Var(const PP_Var& var);
  Var(PassRef, const PP_Var& var);
  Var(const Var& other);
  Var(Var&& other) noexcept;
  Var& operator=(const Var& other);
  Var& operator=(Var&& other) noexcept;
  ~Var();

  PP_VarType type() const { return var_.type; }
  bool is_undefined() const { return var_.type == PP_VARTYPE_UNDEFINED; }
  bool is_null() const { return var_.type == PP_VARTYPE_NULL; }
  bool is_bool() const { return var_.type == PP_VARTYPE_BOOL; }
  bool is_int() const { return var_.type == PP_VARTYPE_INT32; }
  bool is_double() const { return var_.type == PP_VARTYPE_DOUBLE; }
  bool is_number() const { return is_int() || is_double(); }
  bool is_string() const { return var_.type == PP_VARTYPE_STRING; }
  bool is_object() const { return var_.type == PP_VARTYPE_OBJECT; }
  bool is_array() const { return var_.type == PP_VARTYPE_ARRAY; }
  bool is_dictionary() const { return var_.type == PP_VARTYPE_DICTIONARY; }
  bool is_array_buffer() const { return var_.type == PP_VARTYPE_ARRAY_BUFFER; }
  bool is_resource() const { return var_.type == PP_VARTYPE_RESOURCE; }

  // AsBool, AsInt and AsDouble return the value, or false / 0 when the Var is
  // of another kind (AsDouble also converts an integer).
  bool AsBool() const;
  int32_t AsInt() const;
  double AsDouble() const;
  // AsString returns a string's bytes with their full length, zero bytes
  // included, or an empty string for any other kind.
  std::string AsString() const;
  // AsStringView is AsString without the copy: the bytes stay the host's and
  // are good while this Var holds its reference.
  std::string_view AsStringView() const;

  const PP_Var& pp_var() const { return var_; }
  // Detach hands the reference to the caller and leaves this Var undefined.
  PP_Var Detach();

 private:
  PP_Var var_;
};

}  // namespace pp

#endif  // TOVIK_PEPPER_CPP_VAR_H_
