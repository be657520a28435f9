dnl config.m4 -- the tovik extension, built on the codec's shared library,
dnl which pkg-config finds (tovik.pc; set PKG_CONFIG_PATH for a library
dnl outside the system's paths).

PHP_ARG_WITH([tovik],
  [for tovik support],
  [AS_HELP_STRING([--without-tovik], [Leave out the tovik extension])],
  [yes])

if test "$PHP_TOVIK" != "no"; then
  dnl The key and the C interface came with 0.3.0.
  PKG_CHECK_MODULES([TOVIK], [tovik >= 0.3.0])
  TOVIK_MODVERSION=`$PKG_CONFIG --modversion tovik`

  PHP_EVAL_INCLINE([$TOVIK_CFLAGS])
  PHP_EVAL_LIBLINE([$TOVIK_LIBS], [TOVIK_SHARED_LIBADD])
  PHP_SUBST([TOVIK_SHARED_LIBADD])

  dnl The extension reports the version of the library it was built against;
  dnl TOVIK_VERSION is the one of the library loaded at run time.
  AC_DEFINE_UNQUOTED([PHP_TOVIK_VERSION], ["$TOVIK_MODVERSION"],
    [Version of the tovik library the extension was built against])
  AC_DEFINE([HAVE_TOVIK], [1], [Whether the tovik extension is built])

  PHP_NEW_EXTENSION([tovik], [tovik.c], [$ext_shared],,
    [-DZEND_ENABLE_STATIC_TSRMLS_CACHE=1 -Wall -Wextra -Wno-unused-parameter])
fi
