/* ppb.h -- how the module reaches the host's interfaces. */
#ifndef TOVIK_PEPPER_C_PPB_H_
#define TOVIK_PEPPER_C_PPB_H_

/* PPB_GetInterface returns the host's function table registered under
   |interface_name| (a name and a version, "PPB_Var;1.2"), or NULL when the
   host does not offer it. Tables live as long as the module is loaded. */
typedef const void* (*PPB_GetInterface)(const char* interface_name);

#endif /* TOVIK_PEPPER_C_PPB_H_ */
