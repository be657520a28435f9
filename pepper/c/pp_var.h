/* pp_var.h -- the value that crosses the plug-in interface. */
#ifndef TOVIK_PEPPER_C_PP_VAR_H_
#define TOVIK_PEPPER_C_PP_VAR_H_

#include "pepper/c/pp_types.h"

/* PP_VarType lists the kinds of value. The values are fixed: both sides of
   the interface compare them. Kinds from PP_VARTYPE_STRING on are held by the
   host and reference counted through the var interface; the others are held
   in the struct itself. */
typedef enum {
  PP_VARTYPE_UNDEFINED = 0,
  PP_VARTYPE_NULL = 1,
  PP_VARTYPE_BOOL = 2,
  PP_VARTYPE_INT32 = 3,
  PP_VARTYPE_DOUBLE = 4,
  PP_VARTYPE_STRING = 5,
  PP_VARTYPE_OBJECT = 6,
  PP_VARTYPE_ARRAY = 7,
  PP_VARTYPE_DICTIONARY = 8,
  PP_VARTYPE_ARRAY_BUFFER = 9,
  PP_VARTYPE_RESOURCE = 10
} PP_VarType;

/* PP_Var is a tagged value: |type| says which member of |value| holds it.
   For reference-counted kinds |as_id| is the host's handle. */
struct PP_Var {
  PP_VarType type;
  int32_t padding; /* keeps |value| 8-byte aligned on 32-bit targets */
  union {
    PP_Bool as_bool;
    int32_t as_int;
    double as_double;
    int64_t as_id;
  } value;
};

/* PP_VarIsCounted reports whether |var| is held by the host and so must be
   released. */
static inline int PP_VarIsCounted(struct PP_Var var) {
  return var.type >= PP_VARTYPE_STRING;
}

static inline struct PP_Var PP_MakeUndefined(void) {
  struct PP_Var var = {PP_VARTYPE_UNDEFINED, 0, {PP_FALSE}};
  return var;
}

static inline struct PP_Var PP_MakeNull(void) {
  struct PP_Var var = {PP_VARTYPE_NULL, 0, {PP_FALSE}};
  return var;
}

static inline struct PP_Var PP_MakeBool(PP_Bool value) {
  struct PP_Var var = {PP_VARTYPE_BOOL, 0, {PP_FALSE}};
  var.value.as_bool = value;
  return var;
}

static inline struct PP_Var PP_MakeInt32(int32_t value) {
  struct PP_Var var = {PP_VARTYPE_INT32, 0, {PP_FALSE}};
  var.value.as_int = value;
  return var;
}

static inline struct PP_Var PP_MakeDouble(double value) {
  struct PP_Var var = {PP_VARTYPE_DOUBLE, 0, {PP_FALSE}};
  var.value.as_double = value;
  return var;
}

#endif /* TOVIK_PEPPER_C_PP_VAR_H_ */
