/* pp_types.h -- handles, the boolean and result codes shared by both sides
   of the plug-in interface. Plain C so that either side may be C. */
#ifndef TOVIK_PEPPER_C_PP_TYPES_H_
#define TOVIK_PEPPER_C_PP_TYPES_H_

#include <stdint.h>

/* PP_Module names the loaded module; the host gives it at initialisation. */
typedef int32_t PP_Module;
/* PP_Instance names one embedding element; 0 is never a valid instance. */
typedef int32_t PP_Instance;
/* PP_Resource names a host-side object (a view, an input event, a loader);
   0 means none. */
typedef int32_t PP_Resource;

/* PP_Bool is a fixed-size boolean, so both sides agree on its layout. */
typedef enum { PP_FALSE = 0, PP_TRUE = 1 } PP_Bool;

/* Result codes of the module entry points. */
enum { PP_OK = 0, PP_ERROR_FAILED = -2, PP_ERROR_NOINTERFACE = -12 };

typedef struct {
  int32_t x;
  int32_t y;
} PP_Point;

typedef struct {
  int32_t width;
  int32_t height;
} PP_Size;

typedef struct {
  PP_Point point;
  PP_Size size;
} PP_Rect;

#endif /* TOVIK_PEPPER_C_PP_TYPES_H_ */
