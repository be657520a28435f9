/* ppb_var.h -- the host's var interface: reference counts and strings.
   Three versions are in use; a module takes the newest the host offers. */
#ifndef TOVIK_PEPPER_C_PPB_VAR_H_
#define TOVIK_PEPPER_C_PPB_VAR_H_

#include "pepper/c/pp_types.h"
#include "pepper/c/pp_var.h"

#define PPB_VAR_INTERFACE_1_2 "PPB_Var;1.2"
#define PPB_VAR_INTERFACE_1_1 "PPB_Var;1.1"
#define PPB_VAR_INTERFACE_1_0 "PPB_Var;1.0"

/* VarFromUtf8 makes a string var holding a copy of |len| bytes at |data|,
   which may hold zero bytes; the caller owns one reference. Bytes that are
   not UTF-8 give a null var. VarToUtf8 returns the bytes of a string var and
   stores their count in |*len|; the pointer stays valid while the var lives.
   For any other var it returns NULL and stores 0. */
struct PPB_Var_1_2 {
  void (*AddRef)(struct PP_Var var);
  void (*Release)(struct PP_Var var);
  struct PP_Var (*VarFromUtf8)(const char* data, uint32_t len);
  const char* (*VarToUtf8)(struct PP_Var var, uint32_t* len);
  /* VarToResource returns the resource a resource var holds (0 for others,
     with a reference the caller owns); VarFromResource wraps one. */
  PP_Resource (*VarToResource)(struct PP_Var var);
  struct PP_Var (*VarFromResource)(PP_Resource resource);
};

/* Version 1.1: as 1.2, without resource vars. */
struct PPB_Var_1_1 {
  void (*AddRef)(struct PP_Var var);
  void (*Release)(struct PP_Var var);
  struct PP_Var (*VarFromUtf8)(const char* data, uint32_t len);
  const char* (*VarToUtf8)(struct PP_Var var, uint32_t* len);
};

/* Version 1.0: making a string also names the module that asks. */
struct PPB_Var_1_0 {
  void (*AddRef)(struct PP_Var var);
  void (*Release)(struct PP_Var var);
  struct PP_Var (*VarFromUtf8)(PP_Module module, const char* data,
                               uint32_t len);
  const char* (*VarToUtf8)(struct PP_Var var, uint32_t* len);
};

#endif /* TOVIK_PEPPER_C_PPB_VAR_H_ */
