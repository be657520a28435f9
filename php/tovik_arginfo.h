/* This is a generated file, edit the .stub.php file instead.
 * Stub hash: 0497c057f7589583d8121ec7dafd2e5fbae72e52 */

ZEND_BEGIN_ARG_WITH_RETURN_TYPE_INFO_EX(arginfo_tovik_seal, 0, 1, IS_STRING, 0)
	ZEND_ARG_TYPE_INFO(0, text, IS_STRING, 0)
	ZEND_ARG_OBJ_INFO_WITH_DEFAULT_VALUE(0, key, Tovik\\Key, 1, "null")
ZEND_END_ARG_INFO()

ZEND_BEGIN_ARG_WITH_RETURN_TYPE_INFO_EX(arginfo_tovik_open, 0, 1, IS_STRING, 0)
	ZEND_ARG_TYPE_INFO(0, sealed, IS_STRING, 0)
	ZEND_ARG_OBJ_INFO_WITH_DEFAULT_VALUE(0, key, Tovik\\Key, 1, "null")
ZEND_END_ARG_INFO()

#define arginfo_tovik_open_strict arginfo_tovik_open

ZEND_BEGIN_ARG_WITH_RETURN_TYPE_INFO_EX(arginfo_tovik_seal_compressed, 0, 1, IS_STRING, 1)
	ZEND_ARG_TYPE_INFO(0, text, IS_STRING, 0)
	ZEND_ARG_OBJ_INFO_WITH_DEFAULT_VALUE(0, key, Tovik\\Key, 1, "null")
ZEND_END_ARG_INFO()

ZEND_BEGIN_ARG_WITH_RETURN_TYPE_INFO_EX(arginfo_tovik_open_compressed, 0, 1, IS_STRING, 1)
	ZEND_ARG_TYPE_INFO(0, sealed, IS_STRING, 0)
	ZEND_ARG_OBJ_INFO_WITH_DEFAULT_VALUE(0, key, Tovik\\Key, 1, "null")
	ZEND_ARG_TYPE_INFO_WITH_DEFAULT_VALUE(0, max_output, IS_LONG, 0, "TOVIK_DEFAULT_MAX_OUTPUT")
ZEND_END_ARG_INFO()

ZEND_BEGIN_ARG_INFO_EX(arginfo_class_Tovik_Key___construct, 0, 0, 1)
	ZEND_ARG_TYPE_INFO(0, bytes, IS_STRING, 0)
ZEND_END_ARG_INFO()


ZEND_FUNCTION(tovik_seal);
/* The handlers are defined in tovik.c after it includes this header, so the tables below need
   these declarations to name them. */
ZEND_FUNCTION(tovik_open);
ZEND_FUNCTION(tovik_open_strict);
ZEND_FUNCTION(tovik_seal_compressed);
ZEND_FUNCTION(tovik_open_compressed);
ZEND_METHOD(Tovik_Key, __construct);


/* The function table that tovik_module_entry gives PHP; each handler is paired with its arginfo,
   and tovik_open_strict shares tovik_open's through the define above. */
static const zend_function_entry ext_functions[] = {
	ZEND_FE(tovik_seal, arginfo_tovik_seal)
	ZEND_FE(tovik_open, arginfo_tovik_open)
	ZEND_FE(tovik_open_strict, arginfo_tovik_open_strict)
	ZEND_FE(tovik_seal_compressed, arginfo_tovik_seal_compressed)
	ZEND_FE(tovik_open_compressed, arginfo_tovik_open_compressed)
	ZEND_FE_END
};


static const zend_function_entry class_Tovik_Key_methods[] = {
	ZEND_ME(Tovik_Key, __construct, arginfo_class_Tovik_Key___construct, ZEND_ACC_PUBLIC)
	ZEND_FE_END
};


/* The table is empty because TooLargeError adds nothing to the ValueError it extends. */
static const zend_function_entry class_Tovik_TooLargeError_methods[] = {
	ZEND_FE_END
};

/* PHP_MINIT_FUNCTION(tovik) calls this before it registers either class. */
static void register_tovik_symbols(int module_number)
{
	REGISTER_STRING_CONSTANT("TOVIK_VERSION", tovik_version(), CONST_PERSISTENT);
	/* The arginfo default for max_output names this constant, so PHP shows the same
	   TOVIK_DEFAULT_MAX_INFLATED that tovik_open_compressed starts max_output at. */
	REGISTER_LONG_CONSTANT("TOVIK_DEFAULT_MAX_OUTPUT", TOVIK_DEFAULT_MAX_INFLATED, CONST_PERSISTENT);
}

static zend_class_entry *register_class_Tovik_Key(void)
{
	zend_class_entry ce, *class_entry;

	INIT_NS_CLASS_ENTRY(ce, "Tovik", "Key", class_Tovik_Key_methods);
	class_entry = zend_register_internal_class_ex(&ce, NULL);
	/* The key lives only behind the handle, so the class has no subclasses and no dynamic
	   properties, and serialize() refuses it; create_object is set after this call returns. */
	class_entry->ce_flags |= ZEND_ACC_FINAL|ZEND_ACC_NO_DYNAMIC_PROPERTIES|ZEND_ACC_NOT_SERIALIZABLE;

	return class_entry;
}

static zend_class_entry *register_class_Tovik_TooLargeError(zend_class_entry *class_entry_ValueError)
{
	zend_class_entry ce, *class_entry;

	INIT_NS_CLASS_ENTRY(ce, "Tovik", "TooLargeError", class_Tovik_TooLargeError_methods);
	/* The parent is the zend_ce_value_error that MINIT passes in, so a catch of ValueError also
	   catches TooLargeError. */
	class_entry = zend_register_internal_class_ex(&ce, class_entry_ValueError);

	return class_entry;
}
