# TovikCrossCommon.cmake -- the part of the cross toolchain files that does
# not depend on the processor. Expects CMAKE_SYSTEM_PROCESSOR,
# CMAKE_LIBRARY_ARCHITECTURE and TOVIK_TARGET_TRIPLET to be set.
set(CMAKE_C_COMPILER /usr/bin/${TOVIK_TARGET_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER /usr/bin/${TOVIK_TARGET_TRIPLET}-g++)

# Programs run on the build machine; libraries, headers and packages must be
# the target's. Multiarch keeps both under /, told apart by
# CMAKE_LIBRARY_ARCHITECTURE, so the root is / plus the toolchain's own tree.
set(CMAKE_FIND_ROOT_PATH /usr/${TOVIK_TARGET_TRIPLET} /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config (used by the OpenSSL lookup) must not hand out the build
# machine's libraries.
set(ENV{PKG_CONFIG_LIBDIR}
    "/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
