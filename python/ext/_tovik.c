/* _tovik.c -- the extension module tovik._tovik: the codec's C interface as
 * five Python functions, the Key type and TooLargeError.
 *
 * Inputs are read where they lie: a str through its cached UTF-8 form, any
 * other argument through the buffer protocol, so bytes, bytearray, memoryview
 * and array objects are never copied on the way in. Long inputs are worked on
 * with the GIL released; the buffer stays exported meanwhile, so a bytearray
 * cannot be resized under the codec.
 *
 * seal and open write their results once, straight into the str or bytes
 * object returned: the object is made to size under the GIL, which touches
 * only its first and last pages, and the codec fills it without the GIL, so
 * the page faults of a long result are taken outside it too. Making a str of
 * a given size takes the full C API (PyUnicode_New), so the module is built
 * for one Python version at a time. */
#define PY_SSIZE_T_CLEAN
#include <Python.h>
#include <tovik/c.h>

/* Inputs of this many bytes or more are worked on without the GIL. A shorter
 * call takes a few microseconds: giving the GIL up would free little, and
 * taking it back from busy threads can cost a whole switch interval. */
#define TOVIK_RELEASE_GIL_FROM 2048

/* ModuleState is the module's own: the Key type made for it, and the
 * exception for a text that opens to more than its limit. */
typedef struct {
  PyTypeObject *key_type;
  PyObject *too_large_error;
} ModuleState;

/* KeyObject is a tovik.Key: a key made once, shared by every call and
 * thread that uses it, wiped when the object goes. */
typedef struct {
  PyObject_HEAD
  tovik_key *key;
} KeyObject;

static ModuleState *module_state(PyObject *module) {
  return (ModuleState *)PyModule_GetState(module);
}

/* type_error raises TypeError for |obj| given as argument |arg| of |func|,
 * which wants |wanted|. */
static void type_error(const char *func, const char *arg, const char *wanted,
                       PyObject *obj) {
  PyObject *name =
      PyObject_GetAttrString((PyObject *)Py_TYPE(obj), "__qualname__");
  if (name == NULL) return;
  PyErr_Format(PyExc_TypeError, "%s() argument '%s' must be %s, not '%U'", func,
               arg, wanted, name);
  Py_DECREF(name);
}

/* Input is the bytes of one argument, readable until input_release. */
typedef struct {
  const char *data;
  Py_ssize_t length;
  Py_buffer view;
  int has_view;
} Input;

/* input_get reads |obj|, argument |arg| of |func|: a str as its UTF-8, any
 * other object through its buffer. Returns 0, or -1 with an exception set. */
static int input_get(PyObject *obj, const char *func, const char *arg,
                     Input *in) {
  in->has_view = 0;
  if (PyUnicode_Check(obj)) {
    /* A str that holds a lone surrogate has no UTF-8 form and raises
     * UnicodeEncodeError here. */
    in->data = PyUnicode_AsUTF8AndSize(obj, &in->length);
    return in->data == NULL ? -1 : 0;
  }
  if (!PyObject_CheckBuffer(obj)) {
    type_error(func, arg, "str or a bytes-like object", obj);
    return -1;
  }
  /* PyBUF_SIMPLE asks for contiguous bytes; a strided memoryview raises
   * BufferError rather than being copied. */
  if (PyObject_GetBuffer(obj, &in->view, PyBUF_SIMPLE) < 0) return -1;
  in->has_view = 1;
  in->data = (const char *)in->view.buf;
  in->length = in->view.len;
  return 0;
}

static void input_release(Input *in) {
  if (in->has_view) PyBuffer_Release(&in->view);
  in->has_view = 0;
}

/* key_get sets *key from the |key| argument of |func|: NULL (the built-in
 * key) for None, else a tovik.Key's. Returns 0, or -1 with TypeError set. */
static int key_get(PyObject *module, PyObject *obj, const char *func,
                   const tovik_key **key) {
  if (obj == NULL || obj == Py_None) {
    *key = NULL;
    return 0;
  }
  if (Py_TYPE(obj) != module_state(module)->key_type) {
    type_error(func, "key", "tovik.Key or None", obj);
    return -1;
  }
  *key = ((KeyObject *)obj)->key;
  return 0;
}

/* Operation is one of the five calls of the C interface, all given the same
 * shape, with what its result becomes in Python. |max_output| is the limit
 * of those that inflate; the others ignore it. */
typedef int (*OperationFunction)(const tovik_key *key, const char *in,
                                 size_t length, size_t max_output, char **out,
                                 size_t *out_length);
/* The caller-buffer form of an operation, and the room it needs. */
typedef int (*IntoFunction)(const tovik_key *key, const char *in, size_t length,
                            char *out, size_t capacity, size_t *out_length);
typedef size_t (*RoomFunction)(size_t length);
typedef struct {
  const char *name;
  const char *arg;
  /* PyArg_ParseTupleAndKeywords' format: (input, key=None), with
   * max_output=DEFAULT_MAX_OUTPUT after them for an operation that
   * |inflates|, and the name. */
  const char *format;
  int inflates;
  OperationFunction run;
  /* The result is a str (sealed texts, Base64 and so ASCII) or bytes. */
  int returns_str;
  /* The status that Python sees as None, or TOVIK_OK for none. */
  int none_status;
  /* For seal and open, the caller-buffer form, with the room it needs. */
  IntoFunction into;
  RoomFunction room;
} Operation;

static int run_seal(const tovik_key *key, const char *in, size_t length,
                    size_t max_output, char **out, size_t *out_length) {
  (void)max_output;
  return tovik_seal(key, in, length, out, out_length);
}

static int run_seal_compressed(const tovik_key *key, const char *in,
                               size_t length, size_t max_output, char **out,
                               size_t *out_length) {
  (void)max_output;
  return tovik_seal_compressed(key, in, length, out, out_length);
}

static int run_open(const tovik_key *key, const char *in, size_t length,
                    size_t max_output, char **out, size_t *out_length) {
  unsigned char *opened = NULL;
  (void)max_output;
  int status = tovik_open(key, in, length, &opened, out_length);
  *out = (char *)opened;
  return status;
}

static int run_open_strict(const tovik_key *key, const char *in, size_t length,
                           size_t max_output, char **out,
                           size_t *out_length) {
  unsigned char *opened = NULL;
  int status = tovik_open_strict(key, in, length, &opened, out_length);
  (void)max_output;
  *out = (char *)opened;
  return status;
}

static int run_open_compressed(const tovik_key *key, const char *in,
                               size_t length, size_t max_output, char **out,
                               size_t *out_length) {
  unsigned char *opened = NULL;
  int status = tovik_open_compressed_limited(key, in, length, max_output,
                                             &opened, out_length);
  *out = (char *)opened;
  return status;
}

static int seal_into(const tovik_key *key, const char *in, size_t length,
                     char *out, size_t capacity, size_t *out_length) {
  return tovik_seal_into(key, in, length, out, capacity, out_length);
}

static int open_into(const tovik_key *key, const char *in, size_t length,
                     char *out, size_t capacity, size_t *out_length) {
  return tovik_open_into(key, in, length, (unsigned char *)out, capacity,
                         out_length);
}

static const Operation kSeal = {.name = "seal",
                                .arg = "text",
                                .format = "O|O:seal",
                                .run = run_seal,
                                .returns_str = 1,
                                .none_status = TOVIK_OK,
                                .into = seal_into,
                                .room = tovik_sealed_length};
static const Operation kOpen = {.name = "open",
                                .arg = "sealed",
                                .format = "O|O:open",
                                .run = run_open,
                                .returns_str = 0,
                                .none_status = TOVIK_OK,
                                .into = open_into,
                                .room = tovik_opened_length_max};
static const Operation kOpenStrict = {.name = "open_strict",
                                      .arg = "sealed",
                                      .format = "O|O:open_strict",
                                      .run = run_open_strict,
                                      .returns_str = 0,
                                      .none_status = TOVIK_OK};
static const Operation kSealCompressed = {
    .name = "seal_compressed",
    .arg = "text",
    .format = "O|O:seal_compressed",
    .run = run_seal_compressed,
    .returns_str = 1,
    .none_status = TOVIK_ERROR_NOT_COMPRESSIBLE};
static const Operation kOpenCompressed = {
    .name = "open_compressed",
    .arg = "sealed",
    .format = "O|On:open_compressed",
    .inflates = 1,
    .run = run_open_compressed,
    .returns_str = 0,
    .none_status = TOVIK_ERROR_NOT_SEALED};

/* status_error raises the exception for a failed |status|: MemoryError, or
 * RuntimeError with the library's sentence. Returns NULL. */
static PyObject *status_error(int status) {
  if (status == TOVIK_ERROR_NO_MEMORY) return PyErr_NoMemory();
  PyErr_SetString(PyExc_RuntimeError, tovik_strerror(status));
  return NULL;
}

/* call_into runs |op|'s caller-buffer form on |in| into a result object of
 * the room it needs (a str of ASCII characters, or bytes cut to the opened
 * length afterwards). */
static PyObject *call_into(const Operation *op, const tovik_key *key,
                           const Input *in) {
  const size_t length = (size_t)in->length;
  const size_t room = op->room(length);
  if (room > (size_t)PY_SSIZE_T_MAX) return PyErr_NoMemory();
  /* Sealed texts are Base64, so the str is of the compact ASCII kind. */
  PyObject *result = op->returns_str
                         ? PyUnicode_New((Py_ssize_t)room, 127)
                         : PyBytes_FromStringAndSize(NULL, (Py_ssize_t)room);
  if (result == NULL) return NULL;
  char *out = op->returns_str ? (char *)PyUnicode_1BYTE_DATA(result)
                              : PyBytes_AS_STRING(result);
  size_t out_length = 0;
  int status;
  if (in->length >= TOVIK_RELEASE_GIL_FROM) {
    /* No other thread can see |result| yet, and the key stays alive
     * meanwhile: the caller's arguments hold it. */
    Py_BEGIN_ALLOW_THREADS
    status = op->into(key, in->data, length, out, room, &out_length);
    Py_END_ALLOW_THREADS
  } else {
    status = op->into(key, in->data, length, out, room, &out_length);
  }
  if (status != TOVIK_OK) {
    Py_DECREF(result);
    return status_error(status);
  }
  /* A sealed text fills its room exactly; an opened one is cut to its
   * length, which writes the zero byte after it. */
  if (out_length != room &&
      _PyBytes_Resize(&result, (Py_ssize_t)out_length) < 0)
    return NULL;
  return result;
}

/* call parses (input, key=None) for |op|, runs it and turns its output into
 * the Python result. */
static PyObject *call(const Operation *op, PyObject *module, PyObject *args,
                      PyObject *kwargs) {
  char *kwlist[] = {(char *)op->arg, "key",
                    op->inflates ? "max_output" : NULL, NULL};
  PyObject *input_obj;
  PyObject *key_obj = NULL;
  Py_ssize_t max_output = (Py_ssize_t)TOVIK_DEFAULT_MAX_INFLATED;
  if (!PyArg_ParseTupleAndKeywords(args, kwargs, op->format, kwlist, &input_obj,
                                   &key_obj, &max_output))
    return NULL;
  if (max_output < 0) {
    PyErr_Format(PyExc_ValueError,
                 "%s() argument 'max_output' must not be negative", op->name);
    return NULL;
  }
  const tovik_key *key;
  if (key_get(module, key_obj, op->name, &key) < 0) return NULL;
  Input in;
  if (input_get(input_obj, op->name, op->arg, &in) < 0) return NULL;
  if (op->into != NULL) {
    PyObject *result = call_into(op, key, &in);
    input_release(&in);
    return result;
  }

  char *out = NULL;
  size_t out_length = 0;
  int status;
  if (in.length >= TOVIK_RELEASE_GIL_FROM) {
    /* The key stays alive meanwhile: the caller's arguments hold it. */
    Py_BEGIN_ALLOW_THREADS
    status = op->run(key, in.data, (size_t)in.length, (size_t)max_output, &out,
                     &out_length);
    Py_END_ALLOW_THREADS
  } else {
    status = op->run(key, in.data, (size_t)in.length, (size_t)max_output, &out,
                     &out_length);
  }
  /* The reason is a fixed phrase of the library's, good after the input is
   * released. */
  const char *problem =
      status == TOVIK_ERROR_MALFORMED
          ? tovik_sealed_text_problem(in.data, (size_t)in.length)
          : NULL;
  input_release(&in);

  if (status != TOVIK_OK) {
    if (status == op->none_status) Py_RETURN_NONE;
    if (problem != NULL) {
      PyErr_Format(PyExc_ValueError, "%s(): not a sealed text: %s", op->name,
                   problem);
      return NULL;
    }
    if (status == TOVIK_ERROR_TOO_LARGE) {
      PyErr_Format(module_state(module)->too_large_error,
                   "%s(): the text opens to more than max_output (%zd bytes)",
                   op->name, max_output);
      return NULL;
    }
    return status_error(status);
  }
  PyObject *result =
      op->returns_str
          ? PyUnicode_DecodeASCII(out, (Py_ssize_t)out_length, "strict")
          : PyBytes_FromStringAndSize(out, (Py_ssize_t)out_length);
  tovik_free(out);
  return result;
}

static PyObject *seal(PyObject *module, PyObject *args, PyObject *kwargs) {
  return call(&kSeal, module, args, kwargs);
}

static PyObject *open_(PyObject *module, PyObject *args, PyObject *kwargs) {
  return call(&kOpen, module, args, kwargs);
}

static PyObject *open_strict(PyObject *module, PyObject *args,
                             PyObject *kwargs) {
  return call(&kOpenStrict, module, args, kwargs);
}

static PyObject *seal_compressed(PyObject *module, PyObject *args,
                                 PyObject *kwargs) {
  return call(&kSealCompressed, module, args, kwargs);
}

static PyObject *open_compressed(PyObject *module, PyObject *args,
                                 PyObject *kwargs) {
  return call(&kOpenCompressed, module, args, kwargs);
}

/* The Key type. */

static PyObject *key_new(PyTypeObject *type, PyObject *args, PyObject *kwargs) {
  char *kwlist[] = {"raw", NULL};
  PyObject *raw;
  if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O:Key", kwlist, &raw))
    return NULL;
  /* A str is refused: which bytes it stands for is the caller's choice. */
  if (PyUnicode_Check(raw) || !PyObject_CheckBuffer(raw)) {
    type_error("Key", "raw", "a bytes-like object", raw);
    return NULL;
  }
  Py_buffer view;
  if (PyObject_GetBuffer(raw, &view, PyBUF_SIMPLE) < 0) return NULL;
  if (view.len < 4 || view.len > 56) {
    PyErr_Format(PyExc_ValueError,
                 "a key holds 4 to 56 bytes; this one holds %zd", view.len);
    PyBuffer_Release(&view);
    return NULL;
  }
  tovik_key *key = tovik_key_new(view.buf, (size_t)view.len);
  PyBuffer_Release(&view);
  if (key == NULL) return PyErr_NoMemory();

  allocfunc alloc = (allocfunc)PyType_GetSlot(type, Py_tp_alloc);
  KeyObject *self = (KeyObject *)alloc(type, 0);
  if (self == NULL) {
    tovik_key_free(key);
    return NULL;
  }
  self->key = key;
  return (PyObject *)self;
}

static void key_dealloc(PyObject *self) {
  PyTypeObject *type = Py_TYPE(self);
  tovik_key_free(((KeyObject *)self)->key);
  freefunc free_object = (freefunc)PyType_GetSlot(type, Py_tp_free);
  free_object(self);
  /* Instances of a heap type hold a reference to it. */
  Py_DECREF(type);
}

PyDoc_STRVAR(key_doc,
             "Key(raw)\n--\n\n"
             "A cipher key made from 4 to 56 raw bytes (any bytes-like "
             "object).\n\n"
             "The key schedule runs once, here; the Key may then be passed "
             "to any\nnumber of calls from any number of threads. Another "
             "length raises\nValueError, a str or other non-bytes-like object "
             "TypeError.");

static PyType_Slot key_slots[] = {
    {Py_tp_new, (void *)key_new},
    {Py_tp_dealloc, (void *)key_dealloc},
    {Py_tp_doc, (void *)key_doc},
    {0, NULL},
};

static PyType_Spec key_spec = {
    "tovik.Key",
    sizeof(KeyObject),
    0,
#ifdef Py_TPFLAGS_IMMUTABLETYPE
    Py_TPFLAGS_DEFAULT | Py_TPFLAGS_IMMUTABLETYPE,
#else
    Py_TPFLAGS_DEFAULT,
#endif
    key_slots,
};

/* The module. */

PyDoc_STRVAR(seal_doc,
             "seal($module, /, text, key=None)\n--\n\n"
             "Seal text (bytes-like, or a str as its UTF-8) and return the "
             "sealed\ntext: enciphered under key (the built-in key when "
             "None), its last\nblock completed with zero bytes, then "
             "Base64.");

PyDoc_STRVAR(open_doc,
             "open($module, /, sealed, key=None)\n--\n\n"
             "Open a sealed text (str or bytes-like) and return its bytes, "
             "without\nthe zero bytes that completed the last block (a text "
             "that itself\nended in zero bytes loses them). Nothing is "
             "rejected: damaged or\nforeign input opens to other bytes.");

PyDoc_STRVAR(open_strict_doc,
             "open_strict($module, /, sealed, key=None)\n--\n\n"
             "Open a text that must be exactly a sealed text, as a server "
             "receiving\none wants: the standard Base64 digits only, no "
             "line break, \"=\" only as\nthe last group's padding, and "
             "whole cipher blocks. Anything else raises\nValueError naming "
             "the rule it breaks. A well-formed text opens as\nopen() opens "
             "it; well-formed is not authentic (another key still\nopens "
             "to other bytes).");

PyDoc_STRVAR(seal_compressed_doc,
             "seal_compressed($module, /, text, key=None)\n--\n\n"
             "Compress text, then seal it; None when the text does not "
             "compress\ninto less room than it takes (the empty text, short "
             "texts, random\ndata), for seal() to handle.");

PyDoc_STRVAR(open_compressed_doc,
             "open_compressed($module, /, sealed, key=None,\n"
             "                max_output=268435456)\n--\n\n"
             "Return exactly the text that seal_compressed() sealed, or None "
             "when\nsealed does not open to a complete compressed stream "
             "(damaged,\nunder another key, or sealed by seal()). A text "
             "that opens to more\nthan max_output bytes (256 MiB by default) "
             "raises TooLargeError,\nonce inflation has passed the limit "
             "and no later.");

PyDoc_STRVAR(too_large_error_doc,
             "Raised by open_compressed() for a text that opens to more "
             "bytes than\nmax_output. A ValueError.");

static PyMethodDef module_methods[] = {
    {"seal", (PyCFunction)(void (*)(void))seal, METH_VARARGS | METH_KEYWORDS,
     seal_doc},
    {"open", (PyCFunction)(void (*)(void))open_, METH_VARARGS | METH_KEYWORDS,
     open_doc},
    {"open_strict", (PyCFunction)(void (*)(void))open_strict,
     METH_VARARGS | METH_KEYWORDS, open_strict_doc},
    {"seal_compressed", (PyCFunction)(void (*)(void))seal_compressed,
     METH_VARARGS | METH_KEYWORDS, seal_compressed_doc},
    {"open_compressed", (PyCFunction)(void (*)(void))open_compressed,
     METH_VARARGS | METH_KEYWORDS, open_compressed_doc},
    {NULL, NULL, 0, NULL},
};

static int module_exec(PyObject *module) {
  ModuleState *state = module_state(module);
  state->key_type = (PyTypeObject *)PyType_FromSpec(&key_spec);
  if (state->key_type == NULL) return -1;
  if (PyModule_AddType(module, state->key_type) < 0) return -1;
  state->too_large_error = PyErr_NewExceptionWithDoc(
      "tovik.TooLargeError", too_large_error_doc, PyExc_ValueError, NULL);
  if (state->too_large_error == NULL) return -1;
  /* The state keeps a reference of its own; PyModule_AddObject takes the
   * other only when it succeeds. */
  Py_INCREF(state->too_large_error);
  if (PyModule_AddObject(module, "TooLargeError", state->too_large_error) < 0) {
    Py_DECREF(state->too_large_error);
    return -1;
  }
  if (PyModule_AddIntConstant(module, "DEFAULT_MAX_OUTPUT",
                              (long)TOVIK_DEFAULT_MAX_INFLATED) < 0)
    return -1;
  return PyModule_AddStringConstant(module, "__version__", tovik_version());
}

static int module_traverse(PyObject *module, visitproc visit, void *arg) {
  ModuleState *state = module_state(module);
  if (state != NULL) {
    Py_VISIT(state->key_type);
    Py_VISIT(state->too_large_error);
  }
  return 0;
}

static int module_clear(PyObject *module) {
  ModuleState *state = module_state(module);
  if (state != NULL) {
    Py_CLEAR(state->key_type);
    Py_CLEAR(state->too_large_error);
  }
  return 0;
}

static void module_free(void *module) { module_clear((PyObject *)module); }

static PyModuleDef_Slot module_slots[] = {
    {Py_mod_exec, (void *)module_exec},
#ifdef Py_GIL_DISABLED
    /* Nothing here is shared but immutable keys and the codec, which any
     * number of threads may call at once. */
    {Py_mod_gil, Py_MOD_GIL_NOT_USED},
#endif
    {0, NULL},
};

static struct PyModuleDef module_def = {
    PyModuleDef_HEAD_INIT,
    "tovik._tovik",
    "The codec's C interface, as the tovik package presents it.",
    sizeof(ModuleState),
    module_methods,
    module_slots,
    module_traverse,
    module_clear,
    module_free,
};

PyMODINIT_FUNC PyInit__tovik(void) { return PyModuleDef_Init(&module_def); }
