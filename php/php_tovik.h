/* php_tovik.h -- the tovik extension's module entry, for PHP builds that
 * link the extension in rather than load it. */
#ifndef PHP_TOVIK_H
#define PHP_TOVIK_H

extern zend_module_entry tovik_module_entry;
#define phpext_tovik_ptr &tovik_module_entry

#endif /* PHP_TOVIK_H */
