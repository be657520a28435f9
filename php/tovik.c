/* tovik.c -- the tovik extension: sealing and opening from PHP, over the
 * codec's C interface.
 *
 * Tovik\Key holds a keyed cipher made once by the library; the PHP object
 * keeps nothing but the handle, so the key's bytes are in no property and no
 * dump or cast of the object shows them. Every function takes an optional
 * key and works under the built-in one without it. */
#ifdef HAVE_CONFIG_H
#include "config.h"
#endif

#include "php.h"
#include "ext/standard/info.h"
#include "zend_exceptions.h"

#include <tovik/c.h>

#include "php_tovik.h"
#include "tovik_arginfo.h"

/* The cipher's key range, in bytes; tovik_key_new refuses anything else. */
#define TOVIK_KEY_MIN 4
#define TOVIK_KEY_MAX 56

typedef struct {
	tovik_key *key; /* NULL until the constructor has run */
	zend_object std;
} tovik_key_object;

static zend_class_entry *tovik_key_ce;
static zend_class_entry *tovik_too_large_ce;
static zend_object_handlers tovik_key_handlers;

static inline tovik_key_object *tovik_key_from_obj(zend_object *obj)
{
	return (tovik_key_object *)((char *)obj - XtOffsetOf(tovik_key_object, std));
}

static zend_object *tovik_key_create(zend_class_entry *ce)
{
	tovik_key_object *intern = zend_object_alloc(sizeof(tovik_key_object), ce);

	zend_object_std_init(&intern->std, ce);
	object_properties_init(&intern->std, ce);
	intern->std.handlers = &tovik_key_handlers;
	intern->key = NULL;
	return &intern->std;
}

static void tovik_key_free_obj(zend_object *obj)
{
	tovik_key_object *intern = tovik_key_from_obj(obj);

	/* The library wipes the key schedule before it frees it. */
	tovik_key_free(intern->key);
	intern->key = NULL;
	zend_object_std_dtor(obj);
}

ZEND_METHOD(Tovik_Key, __construct)
{
	zend_string *bytes;
	tovik_key_object *intern = tovik_key_from_obj(Z_OBJ_P(ZEND_THIS));

	ZEND_PARSE_PARAMETERS_START(1, 1)
		Z_PARAM_STR(bytes)
	ZEND_PARSE_PARAMETERS_END();

	/* A key is immutable: a second call to the constructor would swap the
	 * cipher under every holder of the object. */
	if (intern->key) {
		zend_throw_error(NULL, "Cannot modify an already constructed %s",
		                 ZSTR_VAL(tovik_key_ce->name));
		RETURN_THROWS();
	}
	if (ZSTR_LEN(bytes) < TOVIK_KEY_MIN || ZSTR_LEN(bytes) > TOVIK_KEY_MAX) {
		zend_argument_value_error(1, "must be between %d and %d bytes long, %zu given",
		                          TOVIK_KEY_MIN, TOVIK_KEY_MAX, ZSTR_LEN(bytes));
		RETURN_THROWS();
	}
	intern->key = tovik_key_new(ZSTR_VAL(bytes), ZSTR_LEN(bytes));
	if (!intern->key) {
		zend_throw_error(NULL, "%s", tovik_strerror(TOVIK_ERROR_NO_MEMORY));
		RETURN_THROWS();
	}
}

/* tovik_arg_key gives the cipher for an optional Tovik\Key argument: the
 * built-in one for null, else the object's. NULL, with an Error thrown, for
 * an object whose constructor never completed: falling back to the built-in
 * key there would seal under a key the caller did not ask for. */
static const tovik_key *tovik_arg_key(zend_object *obj)
{
	tovik_key_object *intern;

	if (!obj) {
		return tovik_builtin_key();
	}
	intern = tovik_key_from_obj(obj);
	if (!intern->key) {
		zend_throw_error(NULL, "%s object is not initialized", ZSTR_VAL(tovik_key_ce->name));
		return NULL;
	}
	return intern->key;
}

/* tovik_run_into seals (|seal| non-zero) or opens |in| straight into a PHP
 * string made to the room the result needs: the result is written once, and
 * an opened text's string is cut to its length afterwards. */
static void tovik_run_into(INTERNAL_FUNCTION_PARAMETERS, int seal)
{
	zend_string *in;
	zend_string *result;
	zend_object *key_obj = NULL;
	const tovik_key *key;
	size_t room;
	size_t out_length = 0;
	int status;

	ZEND_PARSE_PARAMETERS_START(1, 2)
		Z_PARAM_STR(in)
		Z_PARAM_OPTIONAL
		Z_PARAM_OBJ_OF_CLASS_OR_NULL(key_obj, tovik_key_ce)
	ZEND_PARSE_PARAMETERS_END();

	key = tovik_arg_key(key_obj);
	if (!key) {
		RETURN_THROWS();
	}
	if (ZSTR_LEN(in) == 0) {
		RETURN_EMPTY_STRING();
	}
	room = seal ? tovik_sealed_length(ZSTR_LEN(in)) : tovik_opened_length_max(ZSTR_LEN(in));
	/* zend_string_alloc bails out of the request when memory is short. */
	if (room >= ZSTR_MAX_LEN) {
		zend_throw_error(NULL, "%s", tovik_strerror(TOVIK_ERROR_NO_MEMORY));
		RETURN_THROWS();
	}
	result = zend_string_alloc(room, 0);
	status = seal ? tovik_seal_into(key, ZSTR_VAL(in), ZSTR_LEN(in), ZSTR_VAL(result), room,
	                                &out_length)
	              : tovik_open_into(key, ZSTR_VAL(in), ZSTR_LEN(in),
	                                (unsigned char *)ZSTR_VAL(result), room, &out_length);
	if (status != TOVIK_OK) {
		zend_string_efree(result);
		zend_throw_error(NULL, "%s", tovik_strerror(status));
		RETURN_THROWS();
	}
	/* Shorter by the zero fill at most: the block keeps its size. */
	ZSTR_LEN(result) = out_length;
	ZSTR_VAL(result)[out_length] = '\0';
	RETURN_NEW_STR(result);
}

typedef int (*tovik_transform)(const tovik_key *key, const char *in, size_t length,
                               char **out, size_t *out_length);

/* tovik_return makes the PHP result of a call that allocates its result:
 * the library's buffer copied once into the PHP string and freed, null for
 * |null_status|, or an Error with the library's sentence. */
static void tovik_return(zval *return_value, int status, char *out, size_t out_length,
                         int null_status)
{
	if (status == TOVIK_OK) {
		RETVAL_STRINGL(out, out_length);
		tovik_free(out);
		return;
	}
	if (null_status != TOVIK_OK && status == null_status) {
		RETURN_NULL();
	}
	zend_throw_error(NULL, "%s", tovik_strerror(status));
	RETURN_THROWS();
}

/* The compressed pair: a string in, a string out, and one status that means
 * "no result" (null). */
static void tovik_run(INTERNAL_FUNCTION_PARAMETERS, tovik_transform transform, int null_status)
{
	zend_string *in;
	zend_object *key_obj = NULL;
	const tovik_key *key;
	char *out = NULL;
	size_t out_length = 0;
	int status;

	ZEND_PARSE_PARAMETERS_START(1, 2)
		Z_PARAM_STR(in)
		Z_PARAM_OPTIONAL
		Z_PARAM_OBJ_OF_CLASS_OR_NULL(key_obj, tovik_key_ce)
	ZEND_PARSE_PARAMETERS_END();

	key = tovik_arg_key(key_obj);
	if (!key) {
		RETURN_THROWS();
	}
	status = transform(key, ZSTR_VAL(in), ZSTR_LEN(in), &out, &out_length);
	tovik_return(return_value, status, out, out_length, null_status);
}

/* Adapters from the C interface's exact signatures to tovik_transform. */
static int tovik_seal_compressed_any(const tovik_key *key, const char *in, size_t length,
                                     char **out, size_t *out_length)
{
	return tovik_seal_compressed(key, in, length, out, out_length);
}


ZEND_FUNCTION(tovik_seal)
{
	tovik_run_into(INTERNAL_FUNCTION_PARAM_PASSTHRU, 1);
}

ZEND_FUNCTION(tovik_open)
{
	tovik_run_into(INTERNAL_FUNCTION_PARAM_PASSTHRU, 0);
}

/* tovik_open_strict opens only a well-formed sealed text; anything else
 * throws ValueError naming the rule it breaks. */
ZEND_FUNCTION(tovik_open_strict)
{
	zend_string *in;
	zend_object *key_obj = NULL;
	const tovik_key *key;
	unsigned char *out = NULL;
	size_t out_length = 0;
	int status;

	ZEND_PARSE_PARAMETERS_START(1, 2)
		Z_PARAM_STR(in)
		Z_PARAM_OPTIONAL
		Z_PARAM_OBJ_OF_CLASS_OR_NULL(key_obj, tovik_key_ce)
	ZEND_PARSE_PARAMETERS_END();

	key = tovik_arg_key(key_obj);
	if (!key) {
		RETURN_THROWS();
	}
	status = tovik_open_strict(key, ZSTR_VAL(in), ZSTR_LEN(in), &out, &out_length);
	if (status == TOVIK_ERROR_MALFORMED) {
		zend_argument_value_error(1, "is not a sealed text: %s",
		                          tovik_sealed_text_problem(ZSTR_VAL(in), ZSTR_LEN(in)));
		RETURN_THROWS();
	}
	tovik_return(return_value, status, (char *)out, out_length, TOVIK_OK);
}

ZEND_FUNCTION(tovik_seal_compressed)
{
	tovik_run(INTERNAL_FUNCTION_PARAM_PASSTHRU, tovik_seal_compressed_any,
	          TOVIK_ERROR_NOT_COMPRESSIBLE);
}

/* tovik_open_compressed takes a limit on what the text opens to: past it,
 * inflation stops and Tovik\TooLargeError is thrown. */
ZEND_FUNCTION(tovik_open_compressed)
{
	zend_string *in;
	zend_object *key_obj = NULL;
	zend_long max_output = (zend_long)TOVIK_DEFAULT_MAX_INFLATED;
	const tovik_key *key;
	unsigned char *out = NULL;
	size_t out_length = 0;
	int status;

	ZEND_PARSE_PARAMETERS_START(1, 3)
		Z_PARAM_STR(in)
		Z_PARAM_OPTIONAL
		Z_PARAM_OBJ_OF_CLASS_OR_NULL(key_obj, tovik_key_ce)
		Z_PARAM_LONG(max_output)
	ZEND_PARSE_PARAMETERS_END();

	if (max_output < 0) {
		zend_argument_value_error(3, "must be greater than or equal to 0");
		RETURN_THROWS();
	}
	key = tovik_arg_key(key_obj);
	if (!key) {
		RETURN_THROWS();
	}
	status = tovik_open_compressed_limited(key, ZSTR_VAL(in), ZSTR_LEN(in), (size_t)max_output,
	                                       &out, &out_length);
	if (status == TOVIK_ERROR_TOO_LARGE) {
		zend_throw_exception_ex(tovik_too_large_ce, 0,
		                        "tovik_open_compressed(): the text opens to more than $max_output ("
		                        ZEND_LONG_FMT " bytes)",
		                        max_output);
		RETURN_THROWS();
	}
	tovik_return(return_value, status, (char *)out, out_length, TOVIK_ERROR_NOT_SEALED);
}

static PHP_MINIT_FUNCTION(tovik)
{
	register_tovik_symbols(module_number);

	tovik_key_ce = register_class_Tovik_Key();
	tovik_key_ce->create_object = tovik_key_create;
	tovik_too_large_ce = register_class_Tovik_TooLargeError(zend_ce_value_error);

	memcpy(&tovik_key_handlers, zend_get_std_object_handlers(), sizeof(zend_object_handlers));
	tovik_key_handlers.offset = XtOffsetOf(tovik_key_object, std);
	tovik_key_handlers.free_obj = tovik_key_free_obj;
	/* The library has no way to copy a key, and a key never changes:
	 * share the object instead of cloning it. */
	tovik_key_handlers.clone_obj = NULL;
	/* Two keys have no properties to compare, so == would find any two equal;
	 * a key equals only itself. */
	tovik_key_handlers.compare = zend_objects_not_comparable;
	return SUCCESS;
}

static PHP_MINFO_FUNCTION(tovik)
{
	php_info_print_table_start();
	php_info_print_table_header(2, "tovik support", "enabled");
	php_info_print_table_row(2, "extension version", PHP_TOVIK_VERSION);
	php_info_print_table_row(2, "library version", tovik_version());
	php_info_print_table_end();
}

zend_module_entry tovik_module_entry = {
	STANDARD_MODULE_HEADER,
	"tovik",
	ext_functions,
	PHP_MINIT(tovik),
	NULL,
	NULL,
	NULL,
	PHP_MINFO(tovik),
	PHP_TOVIK_VERSION,
	STANDARD_MODULE_PROPERTIES,
};

#ifdef COMPILE_DL_TOVIK
ZEND_GET_MODULE(tovik)
#endif
